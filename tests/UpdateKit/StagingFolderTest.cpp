#include "UpdateKit/StagingFolder.h"

#include "TemporaryFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using UpdateKit::StagingFolder;

namespace {

class StagingFolderTest : public ::testing::Test {
protected:
    StagingFolderTest() { fs::create_directories(folder.file("installed/Test.app")); }
    QString bundle() const { return QString::fromStdString(folder.file("installed/Test.app")); }
    static bool exists(const QString& path) { return fs::exists(path.toStdString()); }

    TemporaryFolder folder;
};

// A forked process that waits until it is killed; killed and reaped at the latest when this goes,
// so that a test that stops early leaves none behind.
struct ForkedChild {
    pid_t pid = ::fork();

    ForkedChild() = default;
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;
    ~ForkedChild() { kill(); }
    void kill() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

TEST_F(StagingFolderTest, IsAPrivateFolderBesideTheBundle) {
    const auto staging = StagingFolder::make(bundle());
    ASSERT_TRUE(staging.has_value());
    EXPECT_TRUE(staging->path().startsWith(
        QString::fromStdString(folder.file("installed/.Test.app.update-"))));
    struct stat status {};
    ASSERT_EQ(::lstat(staging->path().toLocal8Bit().constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_TRUE(staging->isIntact());
    staging->remove();
    EXPECT_FALSE(exists(staging->path()));
}

// Start-up cleanup of another copy of the app (or of this one, later) removes only what no live
// process holds.
TEST_F(StagingFolderTest, CleanupRemovesOnlyFoldersNoProcessHolds) {
    const auto held = StagingFolder::make(bundle());
    QString released;
    {
        const auto copy = StagingFolder::make(bundle());
        released = copy->path();
    }
    const std::string unlocked = folder.file("installed/.Test.app.update-older");
    fs::create_directories(unlocked + "/unpacked");
    // A folder held by another process that is still running.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ForkedChild other;
    ASSERT_GE(other.pid, 0);
    if (other.pid == 0) {
        const auto theirs = StagingFolder::make(bundle());
        const std::string path = theirs ? theirs->path().toStdString() : std::string();
        static_cast<void>(::write(ready[1], path.c_str(), path.size() + 1));
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char theirs[4096] = {};
    ASSERT_GT(::read(ready[0], theirs, sizeof theirs), 1);
    ::close(ready[0]);

    StagingFolder::removeAbandoned(bundle());
    EXPECT_TRUE(exists(held->path())) << "held by this process";
    EXPECT_TRUE(fs::exists(theirs)) << "held by another running process";
    EXPECT_FALSE(exists(released)) << "its maker let it go";
    EXPECT_FALSE(fs::exists(unlocked)) << "made without a lock";
    EXPECT_TRUE(fs::exists(folder.file("installed/Test.app")));

    other.kill();
    StagingFolder::removeAbandoned(bundle());
    EXPECT_FALSE(fs::exists(theirs)) << "its process is gone";
    EXPECT_TRUE(exists(held->path()));
}

} // namespace
