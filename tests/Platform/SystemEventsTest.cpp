#include "Platform/SystemEvents.h"

#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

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
    SystemEvents events(config());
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
    SystemEvents events(config());
    QSignalSpy changed(&events, &SystemEvents::timeZoneChanged);
    replaceByLink("hostname", "/dev/null");
    EXPECT_FALSE(changed.wait(600));
}

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// The clock timer and the folder watch are the process's own descriptors; an app that rebuilds
// its services must not collect them.
TEST(SystemEventsDescriptors, AreAllClosedWithTheWatcher) {
    TemporaryFolder config;
    const int before = openDescriptors();
    {
        SystemEvents events(QString::fromStdString(config.path()));
        ASSERT_GT(openDescriptors(), before);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// A descriptor the clock timer cannot be armed on (here /dev/null, which is always readable) is
// given up with a line on standard error, not watched and taken for clock changes.
TEST(SystemEventsClock, ATimerThatCannotBeArmedIsToldAndGivenUp) {
    TemporaryFolder config;
    const int notATimer = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    testing::internal::CaptureStderr();
    SystemEvents events(QString::fromStdString(config.path()), Posix::FileDescriptor(notATimer));
    const std::string told = testing::internal::GetCapturedStderr();
    QSignalSpy changed(&events, &SystemEvents::clockChanged);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_NE(told.find("Quorvel: setting the clock will not be noticed: Invalid argument\n"),
              std::string::npos)
        << told;
    EXPECT_EQ(::fcntl(notATimer, F_GETFD), -1) << "the descriptor is closed";
}

// Setting the clock, even to the time it already shows, tells every process on the machine that
// the clock was set; so it runs only where someone allowed it for this machine by hand.
TEST(SystemEventsClock, SettingTheClockFires) {
    if (qEnvironmentVariable("QUORVEL_TEST_MAY_SET_CLOCK") != QLatin1String("yes"))
        GTEST_SKIP() << "set QUORVEL_TEST_MAY_SET_CLOCK=yes to let this test set the system clock";
    TemporaryFolder config;
    SystemEvents events(QString::fromStdString(config.path()));
    QSignalSpy changed(&events, &SystemEvents::clockChanged);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (::clock_settime(CLOCK_REALTIME, &now) != 0)
        GTEST_SKIP() << "setting the clock is not permitted here";
    EXPECT_TRUE(changed.wait(5000));
}

} // namespace
