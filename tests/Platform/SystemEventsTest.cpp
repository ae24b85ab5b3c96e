#include "Platform/SystemEvents.h"

#include "DBusDaemon.h"
#include "TemporaryFolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QDBusConnection noBus() {
    return QDBusConnection(QStringLiteral("no bus"));
}

class SystemEventsZone : public ::testing::Test {
protected:
    QString config() const { return QString::fromStdString(m_config.path()); }
    // Replaces `name` by a rename, the way timedatectl and package tools do.
    void replaceByLink(const char* name, const std::string& target) {
        const std::string temporary = m_config.file(std::string(".") + name + ".new");
        ASSERT_EQ(::symlink(target.c_str(), temporary.c_str()), 0);
        ASSERT_EQ(::rename(temporary.c_str(), m_config.file(name).c_str()), 0);
    }

    TemporaryFolder m_config;
};

TEST_F(SystemEventsZone, ReplacingTheZoneFilesFires) {
    SystemEvents events(config(), noBus());
    QSignalSpy changed(&events, &SystemEvents::timeZoneChanged);

    replaceByLink("localtime", "/usr/share/zoneinfo/Europe/Paris");
    ASSERT_TRUE(changed.wait(5000));

    replaceByLink("localtime", "/usr/share/zoneinfo/Asia/Tokyo");
    replaceByLink("localtime", "/usr/share/zoneinfo/Asia/Kolkata");
    replaceByLink("timezone", "/dev/null");
    EXPECT_TRUE(changed.wait(5000));
}

TEST_F(SystemEventsZone, OtherFilesInTheFolderDoNotFire) {
    replaceByLink("localtime", "/usr/share/zoneinfo/Europe/Paris");
    SystemEvents events(config(), noBus());
    QSignalSpy changed(&events, &SystemEvents::timeZoneChanged);
    replaceByLink("hostname", "/dev/null");
    EXPECT_FALSE(changed.wait(600));
}

class SystemEventsWake : public ::testing::Test {
protected:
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

TEST_F(SystemEventsWake, OnlyLogindResumingIsAWake) {
    TemporaryFolder config;
    SystemEvents events(QString::fromStdString(config.path()), m_listener);
    QSignalSpy woke(&events, &SystemEvents::didWake);

    prepareForSleep(m_logind, true);
    prepareForSleep(m_stranger, false);
    EXPECT_FALSE(woke.wait(500));

    prepareForSleep(m_logind, false);
    ASSERT_TRUE(woke.wait(5000));
    EXPECT_FALSE(woke.wait(300));
    EXPECT_EQ(woke.count(), 1);
}

// Setting the clock, even to the time it already shows, tells every process on the machine that
// the clock was set; so it runs only where someone allowed it for this machine by hand.
TEST(SystemEventsClock, SettingTheClockFires) {
    if (qEnvironmentVariable("QUORVEL_TEST_MAY_SET_CLOCK") != QLatin1String("yes"))
        GTEST_SKIP() << "set QUORVEL_TEST_MAY_SET_CLOCK=yes to let this test set the system clock";
    TemporaryFolder config;
    SystemEvents events(QString::fromStdString(config.path()), noBus());
    QSignalSpy changed(&events, &SystemEvents::clockChanged);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (::clock_settime(CLOCK_REALTIME, &now) != 0)
        GTEST_SKIP() << "setting the clock is not permitted here";
    EXPECT_TRUE(changed.wait(5000));
}

} // namespace
