/*
 * Tests removeTree, which is given an open directory descriptor and a name inside it. Each case
 * builds something at that name in a fresh temporary folder, next to an outside folder holding a
 * file, and then removes it. The test checks that no error is reported, that the name is gone, and
 * that the outside file survives, which would fail if any symbolic link were followed.
 */
#include "Platform/posix/RemoveTree.h"

#include "Platform/posix/FileDescriptor.h"
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// What stands at the name decides what goes: a folder with everything below it, a link or a file
// by itself. No link is followed, neither at the name nor below it.
TEST(RemoveTreeTest, RemovesWhatStandsAtTheNameAndFollowsNoLink) {
    struct Case {
        const char* name;
        std::function<void(const std::string& at, const std::string& outside)> make;
    };
    const Case cases[] = {
        {"Folder",
         [](const std::string& at, const std::string& outside) {
             fs::create_directories(at + "/a/b/empty");
             fs::create_directories(at + "/c");
             std::ofstream(at + "/a/b/file") << "x";
             std::ofstream(at + "/c/file") << "x";
             // A link inside the tree that points to the outside folder: following it during
             // removal would delete the outside file.
             fs::create_directory_symlink(outside, at + "/a/outside");
             fs::create_symlink(outside + "/kept", at + "/c/kept");
         }},
        {"LinkToAFolder",
         [](const std::string& at, const std::string& outside) {
             // Here the name itself is a link, so only the link may go and the folder it points to
             // stays.
             fs::create_directory_symlink(outside, at);
         }},
        {"File", [](const std::string& at, const std::string&) { std::ofstream(at) << "x"; }},
        {"Missing", [](const std::string&, const std::string&) {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const TemporaryFolder root;
        const std::string outside = root.file("outside");
        fs::create_directory(outside);
        std::ofstream(outside + "/kept") << "x";
        testCase.make(root.file("tree"), outside);
        // The root is opened once as a directory descriptor, and removeTree works on the name
        // relative to it.
        const Posix::FileDescriptor parent(::open(root.path().c_str(), O_RDONLY | O_DIRECTORY));

        const std::error_code error = Posix::removeTree(parent.get(), "tree");
        EXPECT_FALSE(error) << error.message();
        EXPECT_FALSE(fs::exists(fs::symlink_status(root.file("tree"))));
        EXPECT_TRUE(fs::exists(outside + "/kept"));
    }
}

} // namespace
