/*
 * Exercises a watch on one directory that exposes a pollable descriptor, reports through
 * isWatching and error whether it started, and hands over its pending changes with
 * takeChangesNaming. The readable helper polls that descriptor without waiting, so each check sees
 * only what has already arrived. A watch of kind added wakes for entries created or moved in. A
 * watch of kind addedOrRemoved also wakes for entries deleted or moved out.
 */
#include "Platform/posix/DirectoryWatch.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>

namespace {

namespace fs = std::filesystem;
using Changes = Posix::DirectoryWatch::Changes;

// A zero timeout makes poll return at once; a result of 1 means the one descriptor has input
// waiting right now.
bool readable(const Posix::DirectoryWatch& watch) {
    pollfd watched{watch.descriptor(), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

// Each kind of watch wakes for the changes it names and tells which entry they concern; what it
// does not watch leaves it asleep.
TEST(DirectoryWatchTest, WakesForItsChangesAndNamesTheirEntries) {
    const struct {
        const char* change;
        const char* entry;
        std::function<void(const TemporaryFolder&)> make;
        bool seenByAdded;
    } cases[] = {
        {"created", "new", [](const TemporaryFolder& f) { std::ofstream(f.file("dir/new")); },
         true},
        {"moved in", "new",
         [](const TemporaryFolder& f) {
             // The file is made outside the watched folder first, so inside the folder only the
             // rename shows.
             std::ofstream(f.file("aside"));
             fs::rename(f.file("aside"), f.file("dir/new"));
         },
         true},
        {"deleted", "old", [](const TemporaryFolder& f) { fs::remove(f.file("dir/old")); }, false},
        {"moved out", "old",
         [](const TemporaryFolder& f) { fs::rename(f.file("dir/old"), f.file("gone")); }, false},
    };
    for (const auto& example : cases) {
        for (const Changes changes : {Changes::added, Changes::addedOrRemoved}) {
            // An addedOrRemoved watch sees every case, while an added watch sees only cases marked
            // seenByAdded. So "deleted" under added expects neither a wake nor a match.
            const bool seen = changes == Changes::addedOrRemoved || example.seenByAdded;
            SCOPED_TRACE(std::string(example.change) +
                         (changes == Changes::added ? ", added" : ", added or removed"));
            // Each pairing gets a fresh folder already holding dir/old, so deletions have
            // something to remove and no change from an earlier pairing is pending.
            TemporaryFolder folder;
            fs::create_directory(folder.file("dir"));
            std::ofstream(folder.file("dir/old"));
            Posix::DirectoryWatch watch(folder.file("dir"), changes);
            ASSERT_TRUE(watch.isWatching()) << watch.error().message();
            EXPECT_FALSE(readable(watch));
            example.make(folder);
            EXPECT_EQ(readable(watch), seen);
            EXPECT_EQ(watch.takeChangesNaming(example.entry), seen);
            EXPECT_FALSE(readable(watch)) << "every change waiting is read at once";
        }
    }
}

TEST(DirectoryWatchTest, TellsWhichEntryAChangeConcerns) {
    TemporaryFolder folder;
    Posix::DirectoryWatch watch(folder.path(), Changes::added);
    std::ofstream(folder.file("first"));
    std::ofstream(folder.file("second"));
    // Both creations are pending here; taking them reports the one naming second and also discards
    // the one naming first.
    EXPECT_TRUE(watch.takeChangesNaming("second"));
    EXPECT_FALSE(watch.takeChangesNaming("second")) << "changes are read once";
    std::ofstream(folder.file("third"));
    // Only third is pending now, so a name absent from the pending changes gives false.
    EXPECT_FALSE(watch.takeChangesNaming("second"));
}

TEST(DirectoryWatchTest, AFolderThatCannotBeWatchedIsReported) {
    TemporaryFolder folder;
    std::ofstream(folder.file("file"));
    const struct {
        std::string path;
        std::errc error;
    } cases[] = {{folder.file("missing"), std::errc::no_such_file_or_directory},
                 {folder.file("file"), std::errc::not_a_directory}};
    for (const auto& example : cases) {
        Posix::DirectoryWatch watch(example.path, Changes::addedOrRemoved);
        EXPECT_FALSE(watch.isWatching()) << example.path;
        EXPECT_EQ(watch.error(), std::make_error_code(example.error)) << example.path;
        // A watch that failed to start holds no descriptor, shown as -1.
        EXPECT_EQ(watch.descriptor(), -1);
    }
}

} // namespace
