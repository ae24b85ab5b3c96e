/*
 * Tests the timing behind the falling petal. DriftClock adds up seconds of motion across stops and
 * starts. PetalDrift runs that clock and its frame timer only while its host is shown in the
 * active window and motion is allowed. MakerBackground keeps a drift layer only when motion is on,
 * outside the sidebar, and with neither reduced transparency nor increased contrast. The
 * PetalDrift fixture hands the drift a time point that the test moves by hand, so seconds are
 * exact, while window activation is real and awaited through QTest.
 */
#include "support/theme/AccessibilitySettings.h"
#include "support/theme/DriftClock.h"
#include "support/theme/MakerBackground.h"
#include "support/theme/PetalDrift.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;
using TimePoint = DriftClock::TimePoint;

// Trace: the clock runs from 0 to 5 and banks 5. A stop at 50 adds nothing because the clock is
// already stopped. A restart at 100 read at 102 gives 5 + 2 = 7.
TEST(DriftClock, BanksMotionTimeWhileStoppedAndResumesFromIt) {
    const TimePoint t0{};
    DriftClock clock;
    // A clock that has never run reads zero at any time.
    EXPECT_EQ(clock.motionSeconds(t0 + 10s), 0.0);

    clock.sync(true, t0);
    clock.sync(true, t0 + 3s); // already running: the start stays
    EXPECT_DOUBLE_EQ(clock.motionSeconds(t0 + 5s), 5.0);

    clock.sync(false, t0 + 5s);
    EXPECT_FALSE(clock.isRunning());
    EXPECT_DOUBLE_EQ(clock.bankedSeconds(), 5.0);
    clock.sync(false, t0 + 50s); // already stopped: nothing is banked twice
    EXPECT_DOUBLE_EQ(clock.motionSeconds(t0 + 100s), 5.0);

    clock.sync(true, t0 + 100s);
    EXPECT_DOUBLE_EQ(clock.motionSeconds(t0 + 102s), 7.0);
    // A moment before the start (a clock read out of order) adds nothing.
    EXPECT_DOUBLE_EQ(clock.motionSeconds(t0 + 99s), 5.0);
    // Stopping at a time before the last start banks no negative span, so the total stays at 5.
    clock.sync(false, t0 + 99s);
    EXPECT_DOUBLE_EQ(clock.bankedSeconds(), 5.0);
}

// A window hosting the petal, with a second window to take the activation away, and a clock
// the test moves by hand.
class PetalDriftTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 480-point height is the H in the expected petal height of
        // ResumesFromTheSameHeightAfterThePause.
        host.resize(400, 480);
        other.resize(100, 100);
        // The lambda reads the fixture's now on every call, so advancing now is all it takes to
        // move the drift's time.
        drift = std::make_unique<PetalDrift>(host, accessibility, [this] { return now; });
    }
    void TearDown() override {
        drift.reset();
        host.hide();
        other.hide();
    }

    static void activate(QWidget& window) {
        window.show();
        window.activateWindow();
        // A fatal failure here returns only from this helper; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Checks that the drift is fully stopped, then advances a minute to show those seconds are not
    // counted. For example, after 4 seconds of motion it still reads 4.
    void expectStill(double seconds) {
        EXPECT_FALSE(drift->isMoving());
        EXPECT_FALSE(drift->isTimerActive());
        EXPECT_FALSE(drift->placement().has_value());
        now += 60s;
        EXPECT_DOUBLE_EQ(drift->motionSeconds(), seconds);
    }

    AccessibilitySettings accessibility;
    QWidget host;
    QWidget other;
    TimePoint now{};
    std::unique_ptr<PetalDrift> drift;
};

// Trace: 4 seconds while active; switching windows holds 4; reactivating and 2 more seconds give
// 6; hiding the host holds 6.
TEST_F(PetalDriftTest, MovesOnlyWhileShownInTheActiveWindow) {
    expectStill(0.0);

    activate(host);
    EXPECT_TRUE(drift->isMoving());
    EXPECT_TRUE(drift->isTimerActive());
    now += 4s;
    EXPECT_DOUBLE_EQ(drift->motionSeconds(), 4.0);

    activate(other);
    expectStill(4.0);

    activate(host);
    EXPECT_TRUE(drift->isTimerActive());
    now += 2s;
    EXPECT_DOUBLE_EQ(drift->motionSeconds(), 6.0);

    host.hide();
    expectStill(6.0);
}

TEST_F(PetalDriftTest, ReduceMotionStopsThePetalAndItsClock) {
    activate(host);
    now += 3s;
    // Reduce motion stops the drift even though the host window stays active, keeping the 3
    // seconds already run.
    accessibility.setValues({.reduceMotion = true});
    expectStill(3.0);

    // Default values allow motion again, and the timer restarts without reactivating the window.
    accessibility.setValues({});
    EXPECT_TRUE(drift->isTimerActive());
}

TEST_F(PetalDriftTest, ResumesFromTheSameHeightAfterThePause) {
    activate(host);
    now += 8s;
    // Waiting two frame intervals lets the timer fire, so a placement is computed for now = 8 s.
    QTest::qWait(2 * PetalDrift::frameIntervalMs);
    ASSERT_TRUE(drift->placement().has_value());
    const double heightBefore = drift->placement()->position.y();
    // y = p H with p = 8 / 20.52 of the fall, about 187.1 of 480 points.
    EXPECT_NEAR(heightBefore, 8.0 / 20.52 * 480, 1e-6);

    activate(other);
    // These 30 seconds pass while the window is inactive and are not counted, so the height is
    // unchanged on return.
    now += 30s;
    activate(host);
    ASSERT_TRUE(drift->placement().has_value());
    EXPECT_DOUBLE_EQ(drift->placement()->position.y(), heightBefore);
}

TEST(MakerBackgroundDrift, PetalLayerOnlyWithMotionOutsideTheSidebar) {
    AccessibilitySettings accessibility;
    MakerBackground background(MakerBackground::Motif::horizon, nullptr, &accessibility);
    EXPECT_EQ(background.drift(), nullptr);

    background.setMotion(true);
    ASSERT_NE(background.drift(), nullptr);
    // Motion alone does not start the timer; the background must also be shown in the active
    // window.
    EXPECT_FALSE(background.drift()->isTimerActive()); // not shown yet
    background.show();
    background.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&background));
    EXPECT_TRUE(background.drift()->isTimerActive());

    background.setSidebar(true);
    EXPECT_EQ(background.drift(), nullptr);
    background.setSidebar(false);
    ASSERT_NE(background.drift(), nullptr);

    // Each setValues call passes a whole Values, so fields not named take their defaults; the
    // second call turns reduce transparency back off.
    accessibility.setValues({.reduceTransparency = true});
    EXPECT_EQ(background.drift(), nullptr);
    accessibility.setValues({.increasedContrast = true});
    EXPECT_EQ(background.drift(), nullptr);
    accessibility.setValues({});
    ASSERT_NE(background.drift(), nullptr);
    EXPECT_TRUE(background.drift()->isTimerActive());
}

} // namespace
