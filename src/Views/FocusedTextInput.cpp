/*
 * Keeps one edit session on a line edit: typing opens an edit, and Return, Escape or a focus-loss
 * commit close it, with m_finished letting a focus-loss commit fire at most once per edit. For the
 * nickname kind, showing the field installs filters on its window and on the application that
 * watch for deactivation and for presses outside the field; hiding removes them. InitialFieldFocus
 * is attached on each show and tells when the field has had its first focus.
 */
#include "FocusedTextInput.h"

#include "InitialFieldFocus.h"
#include "InlineEditButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

FocusedTextInput::FocusedTextInput(Kind kind, const QString& accessibilityLabel,
                                   const QString& placeholder, const QString& identifier,
                                   QWidget* parent)
    : QLineEdit(parent), m_kind(kind), m_commitsOnFocusLoss(kind == Kind::nameField),
      m_initialFocus(new InitialFieldFocus(*this)) {
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(kind == Kind::nameField ? QFont::Medium : QFont::Normal);
    setFont(font);
    setPlaceholderText(placeholder);
    setAccessibleName(accessibilityLabel);
    if (!identifier.isEmpty())
        setObjectName(identifier);
    if (kind == Kind::citySearchField)
        setClearButtonEnabled(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textEdited, this, &FocusedTextInput::onTextEdited);
}

// Hiding normally removes the application filter; this covers a field destroyed while still shown.
FocusedTextInput::~FocusedTextInput() {
    qApp->removeEventFilter(this);
}

void FocusedTextInput::setBoundText(const QString& text) {
    if (this->text() != text)
        setText(text);
}

bool FocusedTextInput::hasReceivedInitialFocus() const {
    return m_initialFocus->didFocus();
}

void FocusedTextInput::onTextEdited(const QString& text) {
    // Only the first edit after the focus arrives reopens a finished edit; later keystrokes leave
    // m_finished as it is.
    if (!m_editStarted) {
        m_editStarted = true;
        m_finished = false;
    }
    emit boundTextEdited(text);
}

void FocusedTextInput::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_finished = true;
        // The text is sent again first, so the receiver holds the current text when saveRequested
        // arrives.
        emit boundTextEdited(text());
        emit saveRequested();
        event->accept();
        return;
    case Qt::Key_Escape:
        m_finished = true;
        emit cancelRequested();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void FocusedTextInput::focusInEvent(QFocusEvent* event) {
    m_editStarted = false;
    QLineEdit::focusInEvent(event);
}

void FocusedTextInput::focusOutEvent(QFocusEvent* event) {
    m_editStarted = false;
    QLineEdit::focusOutEvent(event);
}

void FocusedTextInput::commitOnFocusLoss() {
    // Nothing happens after Return or Escape ended the edit, nor for the search kind unless turned
    // on.
    if (m_finished || !m_commitsOnFocusLoss)
        return;
    m_finished = true;
    emit boundTextEdited(text());
    emit focusLostCommitted();
}

bool FocusedTextInput::event(QEvent* event) {
    if (event->type() == QEvent::Show) {
        watchWindow();
        m_initialFocus->attach();
    } else if (event->type() == QEvent::Hide) {
        qApp->removeEventFilter(this);
        // The guarded pointer is null if the window has already gone.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
    }
    return QLineEdit::event(event);
}

void FocusedTextInput::watchWindow() {
    // Only the nickname kind watches for focus loss.
    if (m_kind != Kind::nameField)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window();
    m_watchedWindow->installEventFilter(this);
    // Reinstalling keeps exactly one application filter per field.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

bool FocusedTextInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::WindowDeactivate) {
        // A deactivation before the initial focus was given, as while the window is still opening,
        // commits nothing.
        if (m_initialFocus->didFocus())
            commitOnFocusLoss();
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::LeftButton || mouse.button() == Qt::RightButton) {
            // Presses in other windows are ignored; returning false below lets every press still
            // reach its target.
            if (static_cast<QWidget*>(watched)->window() == window())
                handleOutsideClick(mouse);
        }
    }
    return false;
}

void FocusedTextInput::handleOutsideClick(const QMouseEvent& event) {
    if (!window()->isVisible())
        return;
    const QPoint global = event.globalPosition().toPoint();
    // A press inside the field itself keeps the edit open.
    if (rect().contains(mapFromGlobal(global)))
        return;
    // A press on a visible inline edit action leaves the commit to that action.
    if (isOnEditAction(global))
        return;
    commitOnFocusLoss();
}

bool FocusedTextInput::isOnEditAction(const QPoint& globalPosition) const {
    const auto actions = window()->findChildren<QWidget*>(InlineEditButton::identifier);
    return std::any_of(actions.begin(), actions.end(), [&](const QWidget* action) {
        // isVisible() is false for a control under a hidden ancestor too.
        return action->isVisible() &&
               action->rect().contains(action->mapFromGlobal(globalPosition));
    });
}
