/*
 * Tests the private-folder helpers. makePrivateFolder creates every missing folder along a path
 * with mode 0700, while makeNewPrivateFolder creates exactly one folder and fails if it exists or
 * its parent is missing. An existing folder is either left as it is or narrowed to 0700, as the
 * ExistingFolder choice asks. A path through a file, or a folder owned by another user, is refused
 * with a specific error.
 */
#include "Platform/posix/PrivateFolder.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Owner id given to a folder to make it belong to a user other than the one running the test.
constexpr uid_t nobody = 65534;

// Returns 0 when stat fails, so a missing folder never matches an expected mode.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(PrivateFolderTest, CreatesEveryMissingFolderPrivateWhateverTheUmask) {
    TemporaryFolder root;
    // With the umask cleared, a folder created with a wide mode would stay wide, so the 0700
    // checked below must come from the function itself.
    const mode_t old = ::umask(0);
    const auto error = Posix::makePrivateFolder(root.file("a/b/c/"));
    ::umask(old);
    EXPECT_FALSE(error) << error.message();
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        EXPECT_EQ(modeOf(root.file(folder)), 0700u) << folder;
    }
}

TEST(PrivateFolderTest, ANewFolderIsMadeOnlyWhereNothingIs) {
    TemporaryFolder root;
    const mode_t old = ::umask(0);
    EXPECT_FALSE(Posix::makeNewPrivateFolder(root.file("new")));
    ::umask(old);
    EXPECT_EQ(modeOf(root.file("new")), 0700u);
    EXPECT_EQ(Posix::makeNewPrivateFolder(root.file("new")),
              std::make_error_code(std::errc::file_exists));
    // Unlike makePrivateFolder, this does not create a missing parent.
    EXPECT_EQ(Posix::makeNewPrivateFolder(root.file("missing/new")),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST(PrivateFolderTest, AnExistingFolderKeepsOrLosesItsOpenModeAsAsked) {
    const struct {
        Posix::ExistingFolder existing;
        mode_t expected;
    } cases[] = {{Posix::ExistingFolder::keepMode, 0755},
                 {Posix::ExistingFolder::makePrivate, 0700}};
    for (const auto& scenario : cases) {
        TemporaryFolder root;
        const std::string folder = root.file("open");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        // The chmod sets 0755 whatever umask was in force during mkdir, so both cases start from a
        // known mode.
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        EXPECT_FALSE(Posix::makePrivateFolder(folder, scenario.existing));
        EXPECT_EQ(modeOf(folder), scenario.expected);
    }
}

TEST(PrivateFolderTest, AFileOrAnotherUsersFolderIsRefused) {
    TemporaryFolder root;
    std::ofstream(root.file("file")) << "x";
    EXPECT_EQ(Posix::makePrivateFolder(root.file("file")),
              std::make_error_code(std::errc::not_a_directory));
    // A path below a regular file also fails with not_a_directory, not with a missing-file error.
    EXPECT_EQ(Posix::makePrivateFolder(root.file("file/below")),
              std::make_error_code(std::errc::not_a_directory));
    // Only root can give the folder to another owner with chown, so the rest runs only as root.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    const std::string foreign = root.file("foreign");
    fs::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), nobody, nobody), 0);
    for (const auto existing :
         {Posix::ExistingFolder::keepMode, Posix::ExistingFolder::makePrivate}) {
        EXPECT_EQ(Posix::makePrivateFolder(foreign, existing),
                  std::make_error_code(std::errc::operation_not_permitted));
    }
}

} // namespace
