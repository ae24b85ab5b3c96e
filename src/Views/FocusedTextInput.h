#pragma once

#include <QLineEdit>
#include <QPointer>

class InitialFieldFocus;

// A single-line input that reports Return as save and Escape as cancel, and takes the keyboard
// focus with its whole text selected as soon as its window is ready. The nickname kind also
// commits when the focus is lost: a left or right click in its own window outside the field (a
// visible "inline-rename-action" control excepted), or the window ceasing to be active after the
// initial focus was given. An edit is committed at most once: Return, Escape and a focus-loss
// commit each end it, and only the start of a new edit (the next typing after the focus came
// back) opens it again.
class FocusedTextInput : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { nameField, citySearchField };

    FocusedTextInput(Kind kind, const QString& accessibilityLabel, const QString& placeholder,
                     const QString& identifier = {}, QWidget* parent = nullptr);
    ~FocusedTextInput() override;

    Kind kind() const { return m_kind; }
    // Writes the bound text into the field; an equal text is not written again, so the caret
    // and selection stay as they are.
    void setBoundText(const QString& text);
    // Whether a focus loss commits (the nickname kind starts with it on, the search kind off).
    bool commitsOnFocusLoss() const { return m_commitsOnFocusLoss; }
    void setCommitsOnFocusLoss(bool commits) { m_commitsOnFocusLoss = commits; }
    // True while the current edit has been ended by Return, Escape or a focus-loss commit.
    bool isFinished() const { return m_finished; }
    bool hasReceivedInitialFocus() const;

signals:
    // Every change of the text by the user, and the text at Return and at a focus-loss commit.
    void boundTextEdited(const QString& text);
    void saveRequested();
    void cancelRequested();
    void focusLostCommitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void commitOnFocusLoss();
    void watchWindow();
    void handleOutsideClick(const QMouseEvent& event);
    bool isOnEditAction(const QPoint& globalPosition) const;

    Kind m_kind;
    bool m_commitsOnFocusLoss;
    bool m_finished = false;
    bool m_editStarted = false;
    InitialFieldFocus* m_initialFocus;
    QPointer<QWidget> m_watchedWindow;
};
