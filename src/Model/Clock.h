#pragma once

#include "Platform/TimeZone.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class SystemEvents;
class QTimer;

// The app's single time source: the instant every view shows and the computer's zone, advanced on
// each whole minute (or second, while the seconds format is shown) and at once on a time-zone
// change, a clock change and wake.
class Clock : public QObject {
    Q_OBJECT
public:
    using TimeSource = std::function<QDateTime()>;
    using ZoneSource = std::function<TimeZone()>;

    // In the app: the system clock, the system zone and the given system events. Tests hand in
    // their own sources (and may pass no events).
    explicit Clock(SystemEvents& events, QObject* parent = nullptr);
    Clock(TimeSource now, ZoneSource zone, SystemEvents* events, QObject* parent = nullptr);
    ~Clock() override;

    const QDateTime& now() const { return m_now; }
    const TimeZone& localTimeZone() const { return m_localTimeZone; }
    bool showsSeconds() const { return m_showsSeconds; }

    void refresh();
    void setShowsSeconds(bool showsSeconds);
    // Test override of the computer's zone: every refresh then takes it.
    void setFixtureTimeZone(std::optional<TimeZone> zone);

    // What the one pending timer will do, for tests; no value while none is pending.
    struct PendingTimer {
        int intervalMs = 0;
        bool repeating = false;
        Qt::TimerType type = Qt::PreciseTimer;
    };
    std::optional<PendingTimer> pendingTimer() const;

signals:
    void nowChanged();
    void localTimeZoneChanged();
    void showsSecondsChanged();

private:
    friend class ClockProbe;

    void installObservers(SystemEvents* events);
    void reschedule();
    void startRepeating(int intervalMs);
    void onTimerFired();
    // Runs `step` later on this clock's thread, and only if the clock still exists then.
    void post(std::function<void(Clock&)> step);
    void startTimer(int intervalMs, bool repeating);

    QDateTime m_now;
    TimeZone m_localTimeZone;
    bool m_showsSeconds = false;
    TimeSource m_timeSource;
    ZoneSource m_zoneSource;
    std::optional<TimeZone> m_fixtureTimeZone;
    QTimer* m_timer = nullptr;
    // The cadence the pending alignment timer hands on to the repeating one.
    int m_repeatIntervalMs = 0;
    // Bumped whenever the timer is replaced, so a step of a replaced timer is dropped.
    quint64 m_timerGeneration = 0;
};
