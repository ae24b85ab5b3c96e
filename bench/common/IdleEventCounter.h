#pragma once

#include <QEvent>
#include <QObject>

// Installed on the application, counts the timer and paint events that reach the app's objects
// while it should be idle; the measuring timer itself (when given) is not counted.
class IdleEventCounter : public QObject {
public:
    explicit IdleEventCounter(const QObject* own = nullptr) : m_own(own) {}
    int timers = 0;
    int paints = 0;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Timer && receiver != m_own)
            ++timers;
        else if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    const QObject* m_own;
};
