/*
 * Tests how the runtime directory is chosen. RuntimeDirectory::resolve takes the configured value,
 * null when unset, and a root under which a session folder named by the user id is looked up. A
 * configured value is used only when it is an absolute path to a folder this user owns that
 * neither group nor others may write. Otherwise the session folder is used if it is this user's
 * and not writable by everyone, and no directory is returned if neither qualifies. path() reads
 * XDG_RUNTIME_DIR.
 */
#include "Platform/posix/RuntimeDirectory.h"

#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

// A folder of the given mode and owner inside the test's folder.
std::string makeFolder(const TemporaryFolder& root, const std::string& name, mode_t mode,
                       uid_t owner = ::geteuid()) {
    const std::string path = root.file(name);
    fs::create_directories(path);
    // chmod after creation sets the exact mode whatever the umask is.
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    // A group of -1 leaves the folder's group unchanged, so only the owner is set.
    EXPECT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    return path;
}

TEST(RuntimeDirectoryTest, TheVariableWhenUsableElseTheSessionsFolderElseNone) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving folders to another user needs root";
    }
    TemporaryFolder root;
    const std::string uid = std::to_string(::geteuid());
    const std::string own = makeFolder(root, "own", 0700);
    const std::string fallbackRoot = root.file("run-user");
    const std::string noFallback = root.file("no-run-user");
    // The session folder is the user id under the fallback root, mode 0700 and owned by this user.
    const std::string fallback = makeFolder(root, "run-user/" + uid, 0700);
    std::ofstream(root.file("file")) << "x";
    makeFolder(root, "bad-run-user/" + uid, 0777);
    const std::string badFallbackRoot = root.file("bad-run-user");

    const std::optional<std::string> none;
    // noFallback names a folder that is never created, so the cases using it show whether the
    // configured value is accepted on its own terms.
    const struct {
        const char* name;
        std::optional<std::string> configured;
        std::string fallbackRoot;
        std::optional<std::string> expected;
    } cases[] = {
        {"set and usable", own, fallbackRoot, own},
        {"trailing slashes dropped", own + "//", noFallback, own},
        {"unset", none, fallbackRoot, fallback},
        {"unset, no session folder", none, noFallback, none},
        {"empty", "", fallbackRoot, fallback},
        {"relative", "relative/run", fallbackRoot, fallback},
        {"missing", root.file("missing"), noFallback, none},
        {"not a directory", root.file("file"), fallbackRoot, fallback},
        {"another owner", makeFolder(root, "foreign", 0700, nobody), noFallback, none},
        {"group may write", makeFolder(root, "group", 0770), fallbackRoot, fallback},
        {"others may write", makeFolder(root, "world", 0777), noFallback, none},
        {"sticky but open to all", makeFolder(root, "tmp", 01777), noFallback, none},
        {"readable by others is fine", makeFolder(root, "readable", 0755), noFallback,
         root.file("readable")},
        {"session folder open to others", none, badFallbackRoot, none},
    };
    for (const auto& scenario : cases) {
        // An unset variable is passed as a null pointer, while the "empty" case passes an empty
        // string.
        const char* configured = scenario.configured ? scenario.configured->c_str() : nullptr;
        EXPECT_EQ(RuntimeDirectory::resolve(configured, scenario.fallbackRoot), scenario.expected)
            << scenario.name;
    }
    // Giving the session folder to another owner after the cases leaves no usable directory at
    // all.
    makeFolder(root, "run-user/" + uid, 0700, nobody);
    EXPECT_EQ(RuntimeDirectory::resolve(nullptr, fallbackRoot), none) << "session folder not ours";
}

TEST(RuntimeDirectoryTest, PathReadsTheVariable) {
    TemporaryFolder root;
    const std::string own = root.file("own");
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    // ScopedEnv sets the variable for this test only, and path() takes it from the environment.
    const ScopedEnv runtime("XDG_RUNTIME_DIR", own);
    EXPECT_EQ(RuntimeDirectory::path(), own);
}

} // namespace
