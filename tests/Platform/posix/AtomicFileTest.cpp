/*
 * Tests Posix::replaceFile, which replaces a file's whole content by way of a temporary sibling,
 * and the helpers that recognize and delete leftover temporaries by their names. Each test works
 * in a TemporaryFolder and lists the folder's entries afterwards, so any sibling left behind shows
 * up.
 */
#include "Platform/posix/AtomicFile.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary, so the comparison sees every byte, with no newline translation.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sorted so the expected lists do not depend on the order the directory returns entries in.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, ReplacesTheWholeFilePrivatelyAndLeavesNoSibling) {
    // The same checks hold for both durability modes.
    for (const auto durability : {Posix::Durability::visibleOnly, Posix::Durability::crashSafe}) {
        TemporaryFolder folder;
        const std::string path = folder.file("list.plist");
        // The old content is longer than "new", so a write in place would leave its tail behind
        // and fail the content check.
        std::ofstream(path) << "an older and much longer content";
        // Starts at 0644; the result must be 0600, so the old mode is not carried over.
        fs::permissions(path, fs::perms(0644));

        struct stat written {};
        // A false error_code means success. written receives the status of the file that was
        // written, and its inode must match the file now at the path.
        EXPECT_FALSE(Posix::replaceFile(path, "new", durability, &written));
        EXPECT_EQ(contentOf(path), "new");
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, written.st_ino) << "the status is the new file's";
        EXPECT_EQ(now.st_mode & 0777, 0600u);
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"list.plist"});
    }
}

TEST(AtomicFileTest, AFailureLeavesTheTargetAndNoSibling) {
    TemporaryFolder folder;
    const struct {
        const char* name;
        std::string path;
        std::errc expected;
    } cases[] = {
        {"missing folder", folder.file("missing/file"), std::errc::no_such_file_or_directory},
        {"a folder in the file's place", folder.file("taken"), std::errc::is_a_directory},
    };
    // The folder in the file's place holds a file, and the replacement must leave that file and
    // its content as they were.
    fs::create_directory(folder.file("taken"));
    std::ofstream(folder.file("taken/inside")) << "kept";
    for (const auto& scenario : cases) {
        EXPECT_EQ(Posix::replaceFile(scenario.path, "data", Posix::Durability::crashSafe),
                  std::make_error_code(scenario.expected))
            << scenario.name;
    }
    // Only the folder remains, so no temporary was left behind by either failure.
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(contentOf(folder.file("taken/inside")), "kept");
}

// Going by the cases, a temporary is "." + target name + ".tmp-" + six characters.
// ".list.plist.tmp-a1B2c3" matches list.plist. A missing leading dot, a suffix of seven
// ("toolong") or five ("short") characters, or an empty target name match nothing.
TEST(AtomicFileTest, LeftoverTemporariesAreToldApartAndRemoved) {
    const struct {
        const char* name;
        bool ofList;
        bool ofAny;
    } cases[] = {
        {".list.plist.tmp-a1B2c3", true, true},
        {".other.json.tmp-a1B2c3", false, true},
        {".0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.response.tmp-Zz9Yy8", false, true},
        {"list.plist.tmp-a1B2c3", false, false},
        {".list.plist.tmp-toolong", false, false},
        {".list.plist.tmp-short", false, false},
        {".tmp-a1B2c3", false, false},
        {"list.plist", false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Posix::isReplacementTemporary(test.name, "list.plist"), test.ofList);
        EXPECT_EQ(Posix::isReplacementTemporary(test.name), test.ofAny);
    }

    TemporaryFolder folder;
    for (const auto& test : cases) {
        std::ofstream(folder.file(test.name)) << "partial";
    }
    // A folder with a temporary's name must be kept.
    fs::create_directory(folder.file(".folder.tmp-a1B2c3"));
    // The first call removes only the list's temporary (1). The second removes the two other
    // matching files (2), and the folder stays.
    EXPECT_EQ(Posix::removeLeftoverTemporaries(folder.path(), "list.plist"), 1u);
    EXPECT_EQ(Posix::removeLeftoverTemporaries(folder.path()), 2u);
    EXPECT_EQ(entries(folder.path()),
              (std::vector<std::string>{".folder.tmp-a1B2c3", ".list.plist.tmp-short",
                                        ".list.plist.tmp-toolong", ".tmp-a1B2c3", "list.plist",
                                        "list.plist.tmp-a1B2c3"}));
}

} // namespace
