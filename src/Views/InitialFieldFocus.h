#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

// Gives a text field the keyboard focus, with its whole text selected, once each time the field
// is shown in a window: as soon as the window is visible and active, activating it first when it
// is not. An attempt that cannot focus yet waits for the window's next activation.
class InitialFieldFocus : public QObject {
    Q_OBJECT
public:
    explicit InitialFieldFocus(QLineEdit& field);

    // Re-arms: drops earlier waits and schedules an attempt when the field has a window.
    void attach();
    bool didFocus() const { return m_didFocus; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleFocus();
    void focusWhenReady();
    void stopWaiting();

    QPointer<QLineEdit> m_field;
    QPointer<QWidget> m_window;
    bool m_didFocus = false;
};
