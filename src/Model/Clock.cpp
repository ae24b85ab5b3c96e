/*
 * Keeps the current instant and local zone, taking them from injected sources on a timer aligned
 * to whole seconds or minutes and on system events. Every timer change goes through startTimer,
 * which bumps a generation number. Timer firings and event reactions are posted to the event loop
 * and dropped when that number has moved on or the clock is gone. A single-shot alignment timer
 * fires first, then hands its cadence to a repeating timer. refresh emits a change signal only for
 * values that differ.
 */
#include "Clock.h"

#include "Platform/SystemEvents.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int kSecondMs = 1000;
constexpr int kMinuteMs = 60 * kSecondMs;
constexpr int kShortestSecondDelayMs = 10;
constexpr int kShortestMinuteDelayMs = 50;
} // namespace

Clock::Clock(SystemEvents& events, QObject* parent)
    : Clock([] { return QDateTime::currentDateTimeUtc(); }, [] { return TimeZone::current(); },
            &events, parent) {}

// now() and zone() are called before being moved from only because m_now and m_localTimeZone are
// declared before m_timeSource and m_zoneSource.
Clock::Clock(TimeSource now, ZoneSource zone, SystemEvents* events, QObject* parent)
    : QObject(parent), m_now(now()), m_localTimeZone(zone()), m_timeSource(std::move(now)),
      m_zoneSource(std::move(zone)), m_timer(new QTimer(this)) {
    connect(m_timer, &QTimer::timeout, this, &Clock::onTimerFired);
    installObservers(events);
    refresh();
    reschedule();
}

Clock::~Clock() = default;

void Clock::refresh() {
    const QDateTime now = m_timeSource();
    if (now != m_now) {
        m_now = now;
        emit nowChanged();
    }
    // A fixture zone, once set, wins over the zone source on every refresh.
    const TimeZone zone = m_fixtureTimeZone ? *m_fixtureTimeZone : m_zoneSource();
    if (!(zone == m_localTimeZone)) {
        m_localTimeZone = zone;
        emit localTimeZoneChanged();
    }
}

void Clock::setShowsSeconds(bool showsSeconds) {
    if (showsSeconds == m_showsSeconds)
        return;
    m_showsSeconds = showsSeconds;
    emit showsSecondsChanged();
    // Refreshing first lets reschedule align the new cadence to a current instant.
    refresh();
    reschedule();
}

void Clock::setFixtureTimeZone(std::optional<TimeZone> zone) {
    m_fixtureTimeZone = std::move(zone);
}

std::optional<Clock::PendingTimer> Clock::pendingTimer() const {
    if (!m_timer->isActive())
        return std::nullopt;
    return PendingTimer{m_timer->interval(), !m_timer->isSingleShot(), m_timer->timerType()};
}

void Clock::installObservers(SystemEvents* events) {
    if (!events)
        return;
    // A zone change, clock change or wake can shift the whole-second phase, so the clock refreshes
    // and also restarts the alignment timer.
    const auto realign = [this] {
        post([](Clock& clock) {
            clock.refresh();
            clock.reschedule();
        });
    };
    connect(events, &SystemEvents::timeZoneChanged, this, realign);
    connect(events, &SystemEvents::clockChanged, this, realign);
    connect(events, &SystemEvents::didWake, this, realign);
}

// The first firing lands on the next whole second or minute of the stored `now`; the repeating
// timer that follows keeps that phase.
void Clock::reschedule() {
    int delayMs = 0;
    if (m_showsSeconds) {
        // For an instant 12.250 s into a minute, the fraction is 250 ms and the first delay is 750
        // ms.
        const auto fractionMs = int(m_now.toMSecsSinceEpoch() % kSecondMs);
        // An instant at .995 s waits 10 ms, not 5.
        delayMs = std::max(kSecondMs - fractionMs, kShortestSecondDelayMs);
        m_repeatIntervalMs = kSecondMs;
    } else {
        // At 42 s and 300,000,000 ns, elapsed is 42,300 ms and the delay is 17,700 ms.
        const CalendarFields fields = m_zoneSource().fields(m_now);
        const int elapsedMs = fields.second * kSecondMs + fields.nanosecond / 1'000'000;
        delayMs = std::max(kMinuteMs - elapsedMs, kShortestMinuteDelayMs);
        m_repeatIntervalMs = kMinuteMs;
    }
    startTimer(delayMs, false);
}

void Clock::startRepeating(int intervalMs) {
    startTimer(intervalMs, true);
}

// Qt's coarse timers may fire before their time (they round to whole seconds past 20 s), which
// would show the old minute for a whole interval; precise timers never fire early.
void Clock::startTimer(int intervalMs, bool repeating) {
    // The generation is bumped before stopping, so any step the old timer already posted no longer
    // matches and is dropped.
    ++m_timerGeneration;
    m_timer->stop();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(!repeating);
    m_timer->start(intervalMs);
}

void Clock::onTimerFired() {
    const quint64 generation = m_timerGeneration;
    // A single-shot firing is the alignment timer; it refreshes and then starts the repeating one
    // with the cadence captured here.
    if (m_timer->isSingleShot()) {
        const int intervalMs = m_repeatIntervalMs;
        post([generation, intervalMs](Clock& clock) {
            if (generation != clock.m_timerGeneration)
                return;
            clock.refresh();
            clock.startRepeating(intervalMs);
        });
        return;
    }
    // A repeating firing only refreshes, and only if no newer timer has been started since.
    post([generation](Clock& clock) {
        if (generation == clock.m_timerGeneration)
            clock.refresh();
    });
}

void Clock::post(std::function<void(Clock&)> step) {
    // The queued call runs on a later event-loop turn; the QPointer turns it into a no-op if the
    // clock was destroyed in between.
    QMetaObject::invokeMethod(
        this,
        [clock = QPointer<Clock>(this), step = std::move(step)] {
            if (clock)
                step(*clock);
        },
        Qt::QueuedConnection);
}
