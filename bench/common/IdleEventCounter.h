#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <benchmark/benchmark.h>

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

// What reached the app while the event loop ran idle.
struct IdleEvents {
    int timers = 0;
    int paints = 0;
};

// Runs the event loop for `milliseconds` in each iteration of `state` and counts the timer and
// paint events that arrived meanwhile.
inline IdleEvents runIdle(benchmark::State& state, int milliseconds) {
    QEventLoop loop;
    QTimer period;
    period.setSingleShot(true);
    period.setTimerType(Qt::PreciseTimer);
    QObject::connect(&period, &QTimer::timeout, &loop, &QEventLoop::quit);
    IdleEventCounter counter(&period);
    QCoreApplication::instance()->installEventFilter(&counter);
    for (auto _ : state) {
        period.start(milliseconds);
        loop.exec();
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return {counter.timers, counter.paints};
}
