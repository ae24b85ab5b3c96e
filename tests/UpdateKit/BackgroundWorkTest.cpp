#include "UpdateKit/BackgroundWork.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using UpdateKit::BackgroundWork;
using UpdateKit::CancelFlag;

namespace {

TEST(BackgroundWorkTest, WorkRunsOnItsOwnThreadAndItsEndOnTheGuiThread) {
    BackgroundWork work;
    std::atomic<QThread*> worker = nullptr;
    QThread* ended = nullptr;
    work.start([&](CancelFlag&) { worker = QThread::currentThread(); },
               [&] { ended = QThread::currentThread(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended != nullptr; }, 10000));
    EXPECT_NE(worker.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(ended, QCoreApplication::instance()->thread());
}

// Nothing of the work outlives its owner: the thread has ended when the destructor returns, so
// none is left to touch the application object while it goes.
TEST(BackgroundWorkTest, DestructionCancelsAndWaitsForTheWork) {
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    bool ended = false;
    auto work = std::make_unique<BackgroundWork>();
    work->start(
        [&](CancelFlag& cancelled) {
            started = true;
            while (!cancelled.raised())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Still busy for a while after the cancel: the destructor must wait for this.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        },
        [&] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    work.reset();
    EXPECT_TRUE(finished);
    // The hand-over was posted before the thread ended; it runs now and does nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

TEST(BackgroundWorkTest, CancelFlagWakesItsWakerOnceSetAndAtOnceWhenAlreadyRaised) {
    CancelFlag flag;
    int wakes = 0;
    flag.setWaker([&] { ++wakes; });
    EXPECT_FALSE(flag.raised());
    flag.raise();
    EXPECT_TRUE(flag.raised());
    EXPECT_EQ(wakes, 1);
    flag.setWaker(nullptr);
    flag.raise();
    EXPECT_EQ(wakes, 1);
    flag.setWaker([&] { ++wakes; });
    EXPECT_EQ(wakes, 2) << "set on a raised flag";
}

} // namespace
