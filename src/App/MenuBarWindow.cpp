/*
 * Implements the frameless popup under the status item. toggle() hides it, or opens it after
 * placing it on the anchor's screen, building its content on the first open only. Losing
 * activation hides it and starts a timer, so the click on the item that caused that loss does not
 * reopen it at once. Escape also hides it, and showEvent announces each appearance through
 * appeared().
 */
#include "MenuBarWindow.h"

#include "WindowActivation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

namespace {
// A toggle that comes within this many milliseconds of a focus-loss hide counts as the same click
// and is dropped.
constexpr qint64 focusLossClickMs = 300;

QRect availableGeometry(const QRect& anchor) {
    // A null anchor, or one on no screen, falls back to the primary screen; with no screen at all
    // the result is an empty rectangle.
    const QScreen* screen = anchor.isNull() ? nullptr : QGuiApplication::screenAt(anchor.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

MenuBarWindow::MenuBarWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("menu-bar-window"));
    setFixedSize(windowSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContent(new QWidget);
}

void MenuBarWindow::setContent(QWidget* content) {
    // The previous content, at first the placeholder from the constructor, is deleted, and Qt
    // drops it from the layout.
    delete m_content;
    m_content = content;
    layout()->addWidget(content);
}

void MenuBarWindow::setContentMaker(std::function<QWidget*()> make) {
    m_makeContent = std::move(make);
}

void MenuBarWindow::toggle(const QRect& anchor) {
    if (isVisible()) {
        hide();
        return;
    }
    if (m_sinceHiddenByFocusLoss.isValid() &&
        !m_sinceHiddenByFocusLoss.hasExpired(focusLossClickMs)) {
        // The timer is cleared, so the next click opens the window.
        m_sinceHiddenByFocusLoss.invalidate();
        return;
    }
    if (m_makeContent) {
        // exchange empties the maker, so the content is made once and kept.
        setContent(std::exchange(m_makeContent, nullptr)());
    }
    move(placement(anchor, availableGeometry(anchor), size()));
    show();
    WindowActivation::bringForward(*this);
}

QPoint MenuBarWindow::placement(const QRect& anchor, const QRect& available, QSize size) {
    // For a 1920 x 1080 area and a 400 x 480 window, the corner is (1520, 0).
    QPoint origin(available.right() + 1 - size.width(), available.top());
    if (!anchor.isNull()) {
        const bool itemBelowMiddle = anchor.center().y() > available.center().y();
        origin = QPoint(anchor.center().x() - size.width() / 2,
                        itemBelowMiddle ? anchor.top() - size.height() : anchor.bottom() + 1);
    }
    // The upper bound never falls below the left edge, so on a screen narrower than the window the
    // left edge wins. An item centred at x 1800 gives x 1600, which is clamped to 1520.
    const int x = std::clamp(origin.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - size.width()));
    const int y = std::clamp(origin.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

void MenuBarWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit appeared();
}

// Escape closes it, as it closes every popup; keys the content handles itself never get here.
void MenuBarWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MenuBarWindow::event(QEvent* event) {
    // The visibility check keeps deactivations of a hidden window from starting the timer.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        hide();
        m_sinceHiddenByFocusLoss.start();
    }
    return QWidget::event(event);
}
