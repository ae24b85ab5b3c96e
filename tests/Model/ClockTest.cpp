#include "Model/Clock.h"

#include "Platform/SystemEvents.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Reaches the clock's timer action, so tests fire the pending timer without waiting for it.
class ClockProbe {
public:
    static void fireTimer(Clock& clock) { clock.onTimerFired(); }
};

namespace {

QDateTime at(int hour, int minute, int second, int millisecond) {
    return QDateTime(QDate(2026, 1, 5), QTime(hour, minute, second, millisecond), Qt::UTC);
}

TimeZone zone(const char* identifier) {
    return *TimeZone::named(identifier);
}

void runQueuedSteps() {
    QCoreApplication::processEvents();
}

// A clock over a movable time and system zone, with real system events watching a private folder
// and no bus.
class ClockTest : public ::testing::Test {
protected:
    Clock& makeClock() {
        m_clock = std::make_unique<Clock>(
            [this] {
                ++timeReads;
                return now;
            },
            [this] { return systemZone; }, &events);
        return *m_clock;
    }

    static void expectPending(const Clock& clock, int intervalMs, bool repeating) {
        const auto pending = clock.pendingTimer();
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->intervalMs, intervalMs);
        EXPECT_EQ(pending->repeating, repeating);
        EXPECT_EQ(pending->type, Qt::PreciseTimer);
    }

    QDateTime now = at(12, 0, 30, 250);
    TimeZone systemZone = zone("Europe/London");
    int timeReads = 0;
    QTemporaryDir configFolder;
    SystemEvents events{configFolder.path()};

private:
    std::unique_ptr<Clock> m_clock;
};

TEST_F(ClockTest, FirstFiringLandsOnTheNextBoundary) {
    struct Case {
        bool showsSeconds;
        QDateTime now;
        int delayMs;
    };
    const Case cases[] = {
        {false, at(12, 0, 30, 250), 29750}, {false, at(12, 0, 59, 990), 50},
        {false, at(12, 0, 0, 0), 60000},    {false, at(12, 0, 59, 960), 50},
        {true, at(12, 0, 30, 995), 10},     {true, at(12, 0, 30, 0), 1000},
        {true, at(12, 0, 30, 250), 750},
    };
    for (const Case& c : cases) {
        now = c.now;
        Clock& clock = makeClock();
        clock.setShowsSeconds(c.showsSeconds);
        expectPending(clock, c.delayMs, false);
    }
}

TEST_F(ClockTest, MinuteBoundaryOfAHalfHourZone) {
    systemZone = zone("Asia/Kolkata");
    now = at(12, 0, 15, 500);
    expectPending(makeClock(), 44500, false);
}

TEST_F(ClockTest, AlignmentHandsOverToTheRepeatingTick) {
    Clock& clock = makeClock();
    QSignalSpy nowSpy(&clock, &Clock::nowChanged);
    now = at(12, 1, 0, 0);
    ClockProbe::fireTimer(clock);
    EXPECT_EQ(clock.now(), at(12, 0, 30, 250)); // the step runs later, on the event loop
    runQueuedSteps();
    EXPECT_EQ(clock.now(), now);
    EXPECT_EQ(nowSpy.count(), 1);
    expectPending(clock, 60000, true);

    now = at(12, 2, 0, 3);
    ClockProbe::fireTimer(clock);
    runQueuedSteps();
    EXPECT_EQ(clock.now(), now);
    expectPending(clock, 60000, true);
}

TEST_F(ClockTest, CadenceSwitchesRefreshAndRealign) {
    Clock& clock = makeClock();
    QSignalSpy secondsSpy(&clock, &Clock::showsSecondsChanged);
    now = at(12, 0, 31, 400);
    clock.setShowsSeconds(true);
    EXPECT_TRUE(clock.showsSeconds());
    EXPECT_EQ(clock.now(), now);
    expectPending(clock, 600, false);
    ClockProbe::fireTimer(clock);
    runQueuedSteps();
    expectPending(clock, 1000, true);

    now = at(12, 0, 45, 0);
    clock.setShowsSeconds(false);
    EXPECT_EQ(clock.now(), now);
    expectPending(clock, 15000, false);
    EXPECT_EQ(secondsSpy.count(), 2);
}

TEST_F(ClockTest, SameCadenceChangesNothing) {
    Clock& clock = makeClock();
    const int reads = timeReads;
    QSignalSpy secondsSpy(&clock, &Clock::showsSecondsChanged);
    now = at(12, 0, 40, 0);
    clock.setShowsSeconds(false);
    EXPECT_EQ(timeReads, reads);
    EXPECT_EQ(clock.now(), at(12, 0, 30, 250));
    expectPending(clock, 29750, false);
    EXPECT_EQ(secondsSpy.count(), 0);
}

TEST_F(ClockTest, SystemEventsRefreshAndRealign) {
    const std::pair<const char*, void (SystemEvents::*)()> signalsToSend[] = {
        {"time zone", &SystemEvents::timeZoneChanged},
        {"clock set", &SystemEvents::clockChanged},
        {"wake", &SystemEvents::didWake},
    };
    Clock& clock = makeClock();
    ClockProbe::fireTimer(clock);
    runQueuedSteps(); // now ticking
    int second = 10;
    for (const auto& [name, signal] : signalsToSend) {
        QSignalSpy zoneSpy(&clock, &Clock::localTimeZoneChanged);
        systemZone = zone(second == 10 ? "Asia/Tokyo" : "Europe/Paris");
        now = at(13, 0, second, 0);
        emit(events.*signal)();
        runQueuedSteps();
        EXPECT_EQ(clock.now(), now) << name;
        EXPECT_EQ(clock.localTimeZone(), systemZone) << name;
        EXPECT_EQ(zoneSpy.count(), second <= 20 ? 1 : 0) << name;
        expectPending(clock, (60 - second) * 1000, false);
        second += 10;
    }
}

TEST_F(ClockTest, OverrideWinsOverTheSystemZone) {
    Clock& clock = makeClock();
    clock.setFixtureTimeZone(zone("Asia/Tokyo"));
    clock.refresh();
    EXPECT_EQ(clock.localTimeZone().identifier(), "Asia/Tokyo");
    systemZone = zone("America/New_York");
    emit events.timeZoneChanged();
    runQueuedSteps();
    EXPECT_EQ(clock.localTimeZone().identifier(), "Asia/Tokyo");
    clock.setFixtureTimeZone(std::nullopt);
    clock.refresh();
    EXPECT_EQ(clock.localTimeZone().identifier(), "America/New_York");
}

TEST_F(ClockTest, StepOfAReplacedTimerIsDropped) {
    Clock& clock = makeClock();
    ClockProbe::fireTimer(clock); // the alignment step is queued ...
    clock.setShowsSeconds(true);  // ... and its timer replaced before it runs
    runQueuedSteps();
    expectPending(clock, 750, false);
}

// Every step of the clock reads the time or the zone, so the count of reads shows whether a step
// ran: the same steps that run for a living clock must not run once it is gone.
TEST_F(ClockTest, StepsQueuedForAGoneClockDoNothing) {
    int reads = 0;
    auto clock = std::make_unique<Clock>(
        [&] {
            ++reads;
            return now;
        },
        [&] {
            ++reads;
            return systemZone;
        },
        &events);
    const auto queueSteps = [&] {
        ClockProbe::fireTimer(*clock);
        emit events.didWake();
    };
    queueSteps();
    int readsBefore = reads;
    runQueuedSteps();
    ASSERT_GT(reads, readsBefore);

    queueSteps();
    readsBefore = reads;
    clock.reset();
    runQueuedSteps();
    emit events.clockChanged();
    emit events.timeZoneChanged();
    runQueuedSteps();
    EXPECT_EQ(reads, readsBefore);
}

// The alignment timer fires by itself and hands over to the repeating tick. A realignment on the
// way (the system clock was set meanwhile) takes one more alignment timer and ends the same way,
// so the test waits for the tick, not for the first change of the time.
TEST_F(ClockTest, RealTimerTicksThroughTheEventLoop) {
    Clock& clock = makeClock();
    now = at(12, 0, 30, 990);
    clock.setShowsSeconds(true);
    now = at(12, 0, 31, 0);
    const auto ticking = [&] {
        const auto pending = clock.pendingTimer();
        return clock.now() == now && pending && pending->repeating;
    };
    ASSERT_TRUE(QTest::qWaitFor(ticking, 30'000));
    expectPending(clock, 1000, true);
}

} // namespace
