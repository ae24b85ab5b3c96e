#include "App/SingleInstanceGuard.h"

#include "TemporaryFolder.h"
#include "TestBus.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    QString name = QString::fromStdString(folder.file("instance"));
};

TEST_F(SingleInstanceGuardTest, ASecondLaunchHandsItsArgumentsToTheFirst) {
    SingleInstanceGuard running(name);
    ASSERT_TRUE(running.claim({}));
    QSignalSpy reopened(&running, &SingleInstanceGuard::reopenRequested);

    SingleInstanceGuard second(name);
    EXPECT_FALSE(second.claim({QStringLiteral("--settings"), QStringLiteral("two words")}));
    ASSERT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
    EXPECT_EQ(reopened[0][0].toStringList(),
              (QStringList{QStringLiteral("--settings"), QStringLiteral("two words")}));
}

TEST_F(SingleInstanceGuardTest, ASocketLeftByAnEndedInstanceIsTakenOver) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // the socket file stays, nobody listens

    SingleInstanceGuard guard(name);
    EXPECT_TRUE(guard.claim({}));
    QSignalSpy reopened(&guard, &SingleInstanceGuard::reopenRequested);
    SingleInstanceGuard second(name);
    EXPECT_FALSE(second.claim({}));
    EXPECT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
}

TEST_F(SingleInstanceGuardTest, SomethingElseThanAHandOverIsIgnored) {
    SingleInstanceGuard running(name);
    ASSERT_TRUE(running.claim({}));
    QSignalSpy reopened(&running, &SingleInstanceGuard::reopenRequested);

    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(2000));
    stranger.write("not a hand-over\n");
    stranger.waitForBytesWritten(2000);
    stranger.disconnectFromServer();
    // A real hand-over after it still arrives alone.
    SingleInstanceGuard second(name);
    EXPECT_FALSE(second.claim({}));
    ASSERT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
    EXPECT_TRUE(reopened[0][0].toStringList().isEmpty());
}
