#include "UpdateKit/StagingFolder.h"

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/RemoveTree.h"
#include "TemporaryFolder.h"

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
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

// Folders nested in `top` until the path to the bottom is longer than PATH_MAX, each with a file,
// a side folder with a file, and a link to `outside`. Made by descriptor, as no path reaches the
// bottom.
void growDeepTree(const std::string& top, const std::string& outside) {
    const std::string name(100, 'd');
    Posix::FileDescriptor level(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t depth = 0; depth * (name.size() + 1) <= PATH_MAX; ++depth) {
        ASSERT_TRUE(level.isOpen());
        for (const char* folder : {name.c_str(), "side"})
            ASSERT_EQ(::mkdirat(level.get(), folder, 0700), 0);
        for (const char* file : {"file", "side/file"})
            ASSERT_EQ(::close(::openat(level.get(), file, O_WRONLY | O_CREAT | O_CLOEXEC, 0600)),
                      0);
        ASSERT_EQ(::symlinkat(outside.c_str(), level.get(), "outside"), 0);
        level = Posix::FileDescriptor(
            ::openat(level.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
}

TEST_F(StagingFolderTest, RemovesTreesDeeperThanPathMax) {
    const std::string outside = folder.file("outside");
    fs::create_directories(outside + "/kept");
    struct Case {
        const char* name;
        std::function<QString()> makeFolder;
        std::function<void()> remove;
    };
    std::optional<StagingFolder> held;
    const Case cases[] = {
        {"AbandonedAtStartUp",
         [this] {
             fs::create_directory(folder.file("installed/.Test.app.update-deep"));
             return QString::fromStdString(folder.file("installed/.Test.app.update-deep"));
         },
         [this] { StagingFolder::removeAbandoned(bundle()); }},
        {"HeldByThisProcess",
         [&] {
             held = StagingFolder::make(bundle());
             return held ? held->path() : QString();
         },
         [&] { held->remove(); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString staging = testCase.makeFolder();
        ASSERT_FALSE(staging.isEmpty());
        ASSERT_NO_FATAL_FAILURE(growDeepTree(staging.toStdString(), outside));
        testCase.remove();
        EXPECT_FALSE(exists(staging));
        EXPECT_TRUE(fs::exists(outside + "/kept")) << "links are not followed";
        EXPECT_TRUE(fs::exists(folder.file("installed/Test.app")));
        // Whatever is left, so that the temporary folder can go.
        Posix::removeTree(AT_FDCWD, staging.toStdString());
    }
}

} // namespace
