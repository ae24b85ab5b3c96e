#include "App/SingleInstanceGuard.h"

#include "TemporaryFolder.h"
#include "TestBus.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Claim = SingleInstanceGuard::Claim;

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    return address;
}

int exitStatus(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A later launch of this user hands over to `running`, which is told once.
void expectHandOverReaches(SingleInstanceGuard& running, const QString& name) {
    QSignalSpy reopened(&running, &SingleInstanceGuard::reopenRequested);
    SingleInstanceGuard second(name);
    EXPECT_EQ(second.claim({}), Claim::handedOver);
    EXPECT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
}
} // namespace

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    QString name = QString::fromStdString(folder.file("instance"));
};

TEST_F(SingleInstanceGuardTest, ASecondLaunchHandsItsArgumentsToTheFirst) {
    SingleInstanceGuard running(name);
    ASSERT_EQ(running.claim({}), Claim::running);
    QSignalSpy reopened(&running, &SingleInstanceGuard::reopenRequested);

    SingleInstanceGuard second(name);
    EXPECT_EQ(second.claim({QStringLiteral("--settings"), QStringLiteral("two words")}),
              Claim::handedOver);
    ASSERT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
    EXPECT_EQ(reopened[0][0].toStringList(),
              (QStringList{QStringLiteral("--settings"), QStringLiteral("two words")}));
}

TEST_F(SingleInstanceGuardTest, ASocketLeftByAnEndedInstanceIsTakenOver) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(name);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // the socket file stays, nobody listens

    SingleInstanceGuard guard(name);
    EXPECT_EQ(guard.claim({}), Claim::running);
    expectHandOverReaches(guard, name);
}

TEST_F(SingleInstanceGuardTest, SomethingElseThanAHandOverIsIgnored) {
    SingleInstanceGuard running(name);
    ASSERT_EQ(running.claim({}), Claim::running);
    QSignalSpy reopened(&running, &SingleInstanceGuard::reopenRequested);

    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(2000));
    stranger.write("not a hand-over\n");
    stranger.waitForBytesWritten(2000);
    stranger.disconnectFromServer();
    // A real hand-over after it still arrives alone.
    SingleInstanceGuard second(name);
    EXPECT_EQ(second.claim({}), Claim::handedOver);
    ASSERT_TRUE(waitUntil([&] { return reopened.count() == 1; }));
    EXPECT_TRUE(reopened[0][0].toStringList().isEmpty());
}

// The app's socket is gone (removed by hand) while the app still runs: a later launch that cannot
// reach it must not become a second app.
TEST_F(SingleInstanceGuardTest, ALaunchThatCannotReachTheRunningAppDoesNotRun) {
    SingleInstanceGuard running(name);
    ASSERT_EQ(running.claim({}), Claim::running);
    QLocalServer::removeServer(name);

    SingleInstanceGuard second(name, std::chrono::milliseconds(0));
    EXPECT_EQ(second.claim({}), Claim::unanswered);
}

// An app that quits no longer listens, yet holds its lock until it has ended: a launch in that
// moment waits for it to end and then runs itself.
TEST_F(SingleInstanceGuardTest, ALaunchWhileTheAppQuitsRunsOnceItHasEnded) {
    const std::string lockPath = name.toStdString() + ".lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Holds the lock with its process ID in it, as an app does, and ends as soon as the launch
    // reads whom to wait for.
    const pid_t quitting = ::fork();
    if (quitting == 0) {
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        char pid[16];
        const long length = std::to_chars(pid, pid + sizeof pid, ::getpid()).ptr - pid;
        const int watch = ::inotify_init();
        char event[sizeof(inotify_event) + NAME_MAX + 1];
        ::_exit(lock >= 0 && ::flock(lock, LOCK_EX) == 0 && ::write(lock, pid, length) == length &&
                        ::inotify_add_watch(watch, lockPath.c_str(), IN_ACCESS) >= 0 &&
                        ::write(ready[1], "R", 1) == 1 && ::read(watch, event, sizeof event) > 0
                    ? 0
                    : 1);
    }
    ::close(ready[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the quitting app did not take its lock";
    ::close(ready[0]);

    SingleInstanceGuard launch(name);
    EXPECT_EQ(launch.claim({}), Claim::running);
    ::kill(quitting, SIGKILL); // ended by now, unless the launch never asked whom to wait for
    EXPECT_EQ(exitStatus(quitting), 0);
    expectHandOverReaches(launch, name);
}

// An app that does not answer (stopped, with its socket's backlog full) keeps a launch waiting for
// it to end, and later launches behind that one: each of them ends when its own allowance is up,
// not after the turns of all before it. Here the launch before it never ends at all.
TEST_F(SingleInstanceGuardTest, ALaunchEndsWhenEarlierLaunchesKeepItWaitingTooLong) {
    const std::string launchLockPath = name.toStdString() + ".launch.lock";
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t earlier = ::fork();
    if (earlier == 0) {
        ::close(release[1]); // so that the test closing its end ends the read
        const int lock = ::open(launchLockPath.c_str(), O_RDWR | O_CREAT, 0600);
        char end = 0;
        ::_exit(lock >= 0 && ::flock(lock, LOCK_EX) == 0 && ::write(ready[1], "R", 1) == 1 &&
                        ::read(release[0], &end, 1) >= 0
                    ? 0
                    : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the earlier launch did not take its lock";
    ::close(ready[0]);

    SingleInstanceGuard launch(name, std::chrono::milliseconds(0));
    EXPECT_EQ(launch.claim({}), Claim::unanswered);
    ::close(release[1]);
    EXPECT_EQ(exitStatus(earlier), 0);
}

// The socket's folder open to everyone, so that a process of another user can reach the name;
// the guard alone must keep the two users apart.
class SingleInstanceGuardOtherUserTest : public ::testing::Test {
protected:
    static constexpr uid_t nobody = 65534;

    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "a process of another user needs root";
        }
        const std::optional<std::string> base = baseOthersCanPassThrough();
        if (!base) {
            GTEST_SKIP() << "another user can pass through neither $TMPDIR nor /tmp";
        }
        folder = std::make_unique<TemporaryFolder>(*base);
        shared = folder->file("shared");
        name = QString::fromStdString(shared + "/instance");
        ASSERT_EQ(::chmod(folder->path().c_str(), 0711), 0);
        ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    }

    // $TMPDIR when every folder on its path lets others pass, else /tmp when it does.
    static std::optional<std::string> baseOthersCanPassThrough() {
        for (const std::string& base : {TemporaryFolder::standardBase(), std::string("/tmp")}) {
            if (othersCanPassThrough(base)) {
                return base;
            }
        }
        return std::nullopt;
    }

    static bool othersCanPassThrough(const std::filesystem::path& folder) {
        for (std::filesystem::path step = std::filesystem::weakly_canonical(folder);;
             step = step.parent_path()) {
            struct stat info {};
            if (::stat(step.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
                return false;
            }
            if (step == step.root_path()) {
                return true;
            }
        }
    }

    // Runs `work` in a child process that has become the user nobody; returns its exit status.
    template <typename Work> pid_t asNobody(Work work) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? work() : 120);
        }
        return child;
    }

    std::unique_ptr<TemporaryFolder> folder;
    std::string shared;
    QString name;
};

TEST_F(SingleInstanceGuardOtherUserTest, AListenerOfAnotherUserReceivesNoArguments) {
    int ready[2], received[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(received), 0);
    const sockaddr_un address = addressOf(name);
    // Listens first at the name, accepts one connection and reports how many bytes came.
    const pid_t listener = asNobody([&] {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(server, 1) != 0 || ::write(ready[1], "R", 1) != 1) {
            return 1;
        }
        const int connection = ::accept(server, nullptr, nullptr);
        char buffer[256];
        ssize_t total = 0;
        for (ssize_t count; (count = ::read(connection, buffer, sizeof buffer)) > 0;) {
            total += count;
        }
        const char report = total == 0 ? '0' : 'X';
        return ::write(received[1], &report, 1) == 1 ? 0 : 1;
    });
    ::close(ready[1]);
    ::close(received[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the other user's listener did not start";

    SingleInstanceGuard guard(name);
    EXPECT_EQ(guard.claim({QStringLiteral("--private")}), Claim::running)
        << "this launch runs the app itself";
    char report = 0;
    EXPECT_EQ(::read(received[0], &report, 1), 1);
    EXPECT_EQ(report, '0') << "the other user's listener received the arguments";
    EXPECT_EQ(exitStatus(listener), 0);
    ::close(ready[0]);
    ::close(received[0]);

    // The name is this user's now.
    expectHandOverReaches(guard, name);
}

TEST_F(SingleInstanceGuardOtherUserTest, AHandOverFromAnotherUserIsIgnored) {
    SingleInstanceGuard running(name);
    ASSERT_EQ(running.claim({}), Claim::running);
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0777), 0);
    QSignalSpy reopened(&running, &SingleInstanceGuard::reopenRequested);

    const sockaddr_un address = addressOf(name);
    const pid_t intruder = asNobody([&] {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const char message[] = "reopen\0--intruder";
        return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                           0 &&
                       ::write(socket, message, sizeof message - 1) == sizeof message - 1
                   ? 0
                   : 1;
    });
    ASSERT_EQ(exitStatus(intruder), 0) << "the other user's process did not get through";

    // A hand-over of this user after it arrives alone.
    SingleInstanceGuard second(name);
    EXPECT_EQ(second.claim({QStringLiteral("--mine")}), Claim::handedOver);
    ASSERT_TRUE(waitUntil([&] { return reopened.count() >= 1; }));
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_EQ(reopened[0][0].toStringList(), QStringList{QStringLiteral("--mine")});
}
