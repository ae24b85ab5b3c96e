#include "Platform/posix/AtomicFile.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, ReplacesTheWholeFilePrivatelyAndLeavesNoSibling) {
    for (const auto durability : {Posix::Durability::visibleOnly, Posix::Durability::crashSafe}) {
        TemporaryFolder folder;
        const std::string path = folder.file("list.plist");
        std::ofstream(path) << "an older and much longer content";
        fs::permissions(path, fs::perms(0644));

        struct stat written {};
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
    fs::create_directory(folder.file("taken"));
    std::ofstream(folder.file("taken/inside")) << "kept";
    for (const auto& scenario : cases) {
        EXPECT_EQ(Posix::replaceFile(scenario.path, "data", Posix::Durability::crashSafe),
                  std::make_error_code(scenario.expected))
            << scenario.name;
    }
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(contentOf(folder.file("taken/inside")), "kept");
}

} // namespace
