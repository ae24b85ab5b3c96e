/*
 * Checks that LogindWake emits didWake only for a PrepareForSleep(false) signal from the
 * connection that owns org.freedesktop.login1. Three named connections share a private daemon: the
 * listener given to LogindWake, the one owning the logind name, and a stranger that sends the same
 * signal without owning it.
 */
#include "Platform/desktop/LogindWake.h"

#include "DBusDaemon.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class LogindWakeTest : public ::testing::Test {
protected:
    // Named connections let TearDown drop each of them by name.
    void SetUp() override {
        m_listener =
            QDBusConnection::connectToBus(QString::fromStdString(m_daemon.address()), "listener");
        m_logind =
            QDBusConnection::connectToBus(QString::fromStdString(m_daemon.address()), "logind");
        m_stranger =
            QDBusConnection::connectToBus(QString::fromStdString(m_daemon.address()), "stranger");
        ASSERT_TRUE(m_listener.isConnected() && m_logind.isConnected() && m_stranger.isConnected());
        ASSERT_TRUE(m_logind.registerService("org.freedesktop.login1"));
    }
    void TearDown() override {
        for (const char* name : {"listener", "logind", "stranger"})
            QDBusConnection::disconnectFromBus(name);
    }
    // Sends PrepareForSleep at logind's path and interface with one Boolean argument: true before
    // sleep, false on resume.
    static void prepareForSleep(QDBusConnection& from, bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << start;
        ASSERT_TRUE(from.send(signal));
    }

    DBusDaemon m_daemon;
    QDBusConnection m_listener{QString()};
    QDBusConnection m_logind{QString()};
    QDBusConnection m_stranger{QString()};
};

TEST_F(LogindWakeTest, OnlyLogindResumingIsAWake) {
    LogindWake wake(m_listener);
    QSignalSpy woke(&wake, &LogindWake::didWake);

    prepareForSleep(m_logind, true);
    // Neither logind going to sleep nor a resume from a connection without logind's name may count
    // as a wake.
    prepareForSleep(m_stranger, false);
    EXPECT_FALSE(woke.wait(500));

    prepareForSleep(m_logind, false);
    ASSERT_TRUE(woke.wait(5000));
    // One resume must give exactly one didWake, not repeats.
    EXPECT_FALSE(woke.wait(300));
    EXPECT_EQ(woke.count(), 1);
}

} // namespace
