/*
 * Tests drive a CurrentCityLocation through a scripted location source and a hand-run scheduler,
 * checking the lookup's loading state, its result or message, and its time-out. Each test builds a
 * Fixture, calls find(), then plays source answers (accept, deliver, refuse) and lets time pass
 * with elapse(). The scheduler holds only weak references, so a time-out whose handle the lookup
 * has released counts as gone.
 */
#include "Model/CurrentCityLocation.h"

#include "ScriptedLocationSource.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Pending delayed actions; the test decides when time has passed.
struct ManualClock {
    // Weak references only: the lookup owns each action through the handle it gets back, so
    // releasing that handle cancels the action.
    std::vector<std::weak_ptr<std::function<void()>>> pending;
    CurrentCityLocation::Schedule schedule() {
        return [this](std::chrono::milliseconds, std::function<void()> action) {
            auto handle = std::make_shared<std::function<void()>>(std::move(action));
            pending.push_back(handle);
            return std::shared_ptr<void>(handle);
        };
    }
    // The list is swapped out before running, so an action that schedules another one leaves it
    // for the next elapse() rather than running it in this pass.
    void elapse() {
        for (auto& weak : std::exchange(pending, {}))
            if (auto action = weak.lock())
                (*action)();
    }
    // An entry counts only while its handle is alive, so a released time-out no longer counts here
    // even though its entry remains in the list.
    bool hasPending() const {
        return std::any_of(pending.begin(), pending.end(), [](auto& w) { return !w.expired(); });
    }
};

// The third entry's zone drives the "city in an unknown zone" case, which delivers a fix close to
// its coordinates.
const QList<CityEntry> cities = {
    {"Stockholm", "Europe/Stockholm", "Sweden", 59.3293, 18.0686},
    {"Uppsala", "Europe/Stockholm", "Sweden", 59.8586, 17.6389},
    {"Atlantis", "Mars/Base", "Nowhere", 0.0, -30.0},
};

// Members are built in order, so the clock exists before the location captures its schedule and
// outlives it on destruction; source stays null until the location first asks the factory.
struct Fixture {
    ScriptedLocationSource* source = nullptr;
    ManualClock clock;
    CurrentCityLocation location{[this](QObject* parent) -> LocationSource* {
                                     return source = new ScriptedLocationSource(parent);
                                 },
                                 clock.schedule(), &cities};
};

TEST(CurrentCityLocation, TheTimeOutIsTimedToTheMillisecond) {
    const std::shared_ptr<void> handle =
        CurrentCityLocation::eventLoopTimer(CurrentCityLocation::timeoutDelay, [] {});
    // The handle owns the timer, which is released when the test ends.
    const auto* timer = static_cast<const QTimer*>(handle.get());
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_LE(timer->remainingTime(), 35'000);
}

TEST(CurrentCityLocation, FindsTheNearestCity) {
    Fixture f;
    f.location.find();
    EXPECT_TRUE(f.location.isLoading());
    ASSERT_NE(f.source, nullptr);
    EXPECT_EQ(f.source->requests, 1);
    // accept() starts the time-out and deliver() ends the lookup, so the handle is released before
    // elapse() could run.
    f.source->accept();
    f.source->deliver(59.33, 18.07);
    EXPECT_FALSE(f.location.isLoading());
    ASSERT_TRUE(f.location.result());
    EXPECT_EQ(*f.location.result(),
              (ZoneSearchResult{"location:Europe/Stockholm", "Stockholm",
                                QString::fromUtf8("Near you \u00B7 Europe/Stockholm"),
                                "Europe/Stockholm"}));
    EXPECT_FALSE(f.location.message());
    // The handle was released, so its weak entry has expired.
    EXPECT_FALSE(f.clock.hasPending()) << "the time-out ends with the lookup";
}

struct FailureCase {
    const char* name;
    std::function<void(Fixture&)> act; // after find(); no value: nothing to do
    QString message;
};

TEST(CurrentCityLocation, EveryFailureEndsWithItsMessage) {
    const FailureCase cases[] = {
        {"no way to locate",
         [](Fixture& f) { f.source->refuse(LocationSource::Failure::unavailable); },
         CurrentCityLocation::unavailableMessage},
        {"access refused", [](Fixture& f) { f.source->refuse(LocationSource::Failure::refused); },
         CurrentCityLocation::accessOffMessage},
        {"source lost", [](Fixture& f) { f.source->refuse(LocationSource::Failure::lost); },
         CurrentCityLocation::notFoundMessage},
        {"fix off the globe", [](Fixture& f) { f.source->deliver(91.0, 18.07); },
         CurrentCityLocation::cityNotFoundMessage},
        {"time-out",
         [](Fixture& f) {
             // Only acceptance starts the time-out, so elapse() has something to run.
             f.source->accept();
             f.clock.elapse();
         },
         CurrentCityLocation::notFoundMessage},
        {"stale fix, then time-out",
         [](Fixture& f) {
             f.source->accept();
             // The extra argument makes the fix stale, as the case name says; it is ignored and
             // the lookup stays open until the time-out.
             f.source->deliver(59.33, 18.07, 120'000);
             f.clock.elapse();
         },
         CurrentCityLocation::notFoundMessage},
        {"inaccurate fix, then time-out",
         [](Fixture& f) {
             f.source->accept();
             // An accuracy of -1 is likewise rejected, leaving the time-out to end the lookup.
             f.source->deliver(59.33, 18.07, 0, -1);
             f.clock.elapse();
         },
         CurrentCityLocation::notFoundMessage},
        {"no city near", [](Fixture& f) { f.source->deliver(-45.0, 170.0); },
         CurrentCityLocation::noTimeZoneMessage},
        {"city in an unknown zone", [](Fixture& f) { f.source->deliver(0.1, -30.1); },
         CurrentCityLocation::noTimeZoneMessage},
    };
    for (const FailureCase& c : cases) {
        Fixture f;
        f.location.find();
        if (c.act) {
            ASSERT_TRUE(f.location.isLoading()) << c.name;
            c.act(f);
        }
        EXPECT_FALSE(f.location.isLoading()) << c.name;
        EXPECT_EQ(f.location.message(), std::optional<QString>(c.message)) << c.name;
        EXPECT_FALSE(f.location.result()) << c.name;
    }
}

// A window given no location service still answers the button, as a computer without one would.
TEST(CurrentCityLocation, WithoutALocationServiceTheLookupIsUnavailable) {
    // An empty factory means no source can be made, so find() fails at once instead of loading.
    CurrentCityLocation location{CurrentCityLocation::SourceFactory()};
    location.find();
    EXPECT_FALSE(location.isLoading());
    EXPECT_EQ(location.message(), std::optional<QString>(CurrentCityLocation::unavailableMessage));
    EXPECT_FALSE(location.result());
}

// The desktop may ask the user first; the time-out starts only once the service took the request,
// and a second acceptance during the same lookup does not start another.
TEST(CurrentCityLocation, NoTimeOutRunsWhileTheDesktopAsksForPermission) {
    Fixture f;
    f.location.find();
    EXPECT_FALSE(f.clock.hasPending());
    f.clock.elapse();
    EXPECT_TRUE(f.location.isLoading()) << "a long permission prompt is no failure";

    f.source->accept();
    f.source->accept();
    // The second acceptance adds no entry, so exactly one time-out is scheduled.
    EXPECT_EQ(f.clock.pending.size(), 1U);
    f.clock.elapse();
    EXPECT_FALSE(f.location.isLoading());
    EXPECT_EQ(f.location.message(), std::optional(CurrentCityLocation::notFoundMessage));
}

TEST(CurrentCityLocation, LoadingEndsBeforeTheMessageAppears) {
    Fixture f;
    f.location.find();
    bool loadingWhenMessage = true;
    QObject::connect(&f.location, &CurrentCityLocation::messageChanged,
                     [&] { loadingWhenMessage = f.location.isLoading(); });
    f.source->refuse(LocationSource::Failure::refused);
    EXPECT_FALSE(loadingWhenMessage);
}

TEST(CurrentCityLocation, CancelDiscardsLateAnswers) {
    Fixture f;
    f.location.find();
    f.source->accept();
    f.location.cancel();
    EXPECT_FALSE(f.location.isLoading());
    // Cancelling releases the time-out handle.
    EXPECT_FALSE(f.clock.hasPending());
    // Answers after cancel() must leave both result and message empty.
    f.source->deliver(59.33, 18.07);
    f.source->refuse(LocationSource::Failure::refused);
    EXPECT_FALSE(f.location.result());
    EXPECT_FALSE(f.location.message());
}

TEST(CurrentCityLocation, FindWhileLoadingChangesNothingAndRetryClearsTheMessage) {
    Fixture f;
    f.location.find();
    // A find() while loading makes no new request, so the count stays at 1.
    f.location.find();
    EXPECT_EQ(f.source->requests, 1);
    f.source->accept();
    // The time-out ends the first lookup with a message, which the next find() must clear.
    f.clock.elapse();
    ASSERT_TRUE(f.location.message());
    f.location.find();
    EXPECT_FALSE(f.location.message());
    EXPECT_TRUE(f.location.isLoading());
    EXPECT_EQ(f.source->requests, 2) << "the source is kept between lookups";
}

} // namespace
