/*
 * Exercises ArchiveExtractor::extract by writing small archives with TestArchive into a temporary
 * folder, unpacking them into its "unpacked" subfolder, and checking either the files that land
 * there or the error text returned. The fixture's extract helper writes the archive, makes the
 * destination and calls unpack. unpack passes the fixture's limits and cancel flag, so a test can
 * lower a bound or raise the flag before extracting. An empty optional means success; any QString
 * is a refusal, and the tests match a fragment of its wording. Loops over cases remove the
 * destination first, so one case's output never satisfies the next.
 */
#include "UpdateKit/backend/ArchiveExtractor.h"

#include "TemporaryFolder.h"
#include "TestArchive.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using TestArchive::Entry;

namespace {

class ArchiveExtractorTest : public ::testing::Test {
protected:
    // The archive name is the only thing the first test changes between its two passes, and the
    // empty-archive test uses it to pick a distinct file name.
    std::optional<QString> extract(const std::vector<Entry>& entries,
                                   const std::string& name = "update.tar.gz") {
        TestArchive::write(folder.file(name), entries);
        // create_directory reports false without throwing when the folder already exists, so this
        // also works when a test has not cleared the destination.
        fs::create_directory(destination());
        return unpack(folder.file(name));
    }
    // Called directly by the test whose archives are not built by TestArchive: a damaged file, or
    // one that does not exist.
    std::optional<QString> unpack(const std::string& archive) {
        return UpdateKit::ArchiveExtractor::extract(QString::fromStdString(archive),
                                                    QString::fromStdString(destination()), limits,
                                                    cancelled);
    }
    // The destination sits one level inside the temporary folder. An entry that escapes by one
    // parent step, such as "../escaped" or "App.app/../../escaped", would therefore land at
    // folder.file("escaped"), which the escape test checks.
    std::string destination() const { return folder.file("unpacked"); }

    TemporaryFolder folder;
    // Fresh standard limits for each test; the bounds test lowers two fields before extracting.
    UpdateKit::UpdateLimits limits = UpdateKit::UpdateLimits::standard();
    // Stays unraised unless a test raises it before calling extract.
    UpdateKit::CancelFlag cancelled;
};

TEST_F(ArchiveExtractorTest, UnpacksFoldersFilesAndInnerLinks) {
    for (const char* name : {"update.tar.gz", "update.zip"}) {
        SCOPED_TRACE(name);
        // Clears the previous pass's output, so the second format is judged on its own files.
        fs::remove_all(destination());
        // Entries are given as path, type, contents, link target, hard-link flag and mode. The
        // script gets 0755 so its execute bit can be checked. Current is a relative link that
        // stays inside the app.
        const auto error =
            extract({{"App.app", AE_IFDIR},
                     {"App.app/Contents", AE_IFDIR},
                     {"App.app/Contents/MacOS", AE_IFDIR},
                     {"App.app/Contents/MacOS/App", AE_IFREG, "#!/bin/sh\n", {}, false, 0755},
                     {"App.app/Contents/Info", AE_IFREG, "info"},
                     {"App.app/Current", AE_IFLNK, {}, "Contents/MacOS"}},
                    name);
        // gtest builds the streamed message only when the assertion fails, which is exactly when
        // error holds a value to dereference.
        ASSERT_EQ(error, std::nullopt) << error->toStdString();
        const std::string app = destination() + "/App.app";
        EXPECT_EQ(TestArchive::readBytes(app + "/Contents/Info"), "info");
        // Masks to owner_exec alone, so the check holds whatever else the unpacked mode keeps or
        // drops.
        EXPECT_EQ(fs::status(app + "/Contents/MacOS/App").permissions() & fs::perms::owner_exec,
                  fs::perms::owner_exec);
        // The link keeps its relative target as written; it is not resolved to an absolute path.
        EXPECT_EQ(fs::read_symlink(app + "/Current"), "Contents/MacOS");
    }
}

TEST_F(ArchiveExtractorTest, RefusesEntriesThatWouldLandOutside) {
    struct Case {
        const char* name;
        Entry hostile;
        const char* message;
    };
    // LinkToTheRootItself: App.app/up pointing at ".." resolves to the destination folder itself,
    // and that is refused like the links that reach further out. The hard-link cases refuse both a
    // relative and an absolute target outside. A FIFO and a block device are refused by type,
    // whatever their path.
    const std::vector<Case> cases = {
        {"AbsolutePath", {"/tmp/quorvel-absolute-entry", AE_IFREG, "x"}, "outside its folder"},
        {"ParentStep", {"App.app/../../escaped", AE_IFREG, "x"}, "outside its folder"},
        {"LeadingParent", {"../escaped", AE_IFREG, "x"}, "outside its folder"},
        {"AbsoluteLink", {"App.app/etc", AE_IFLNK, {}, "/etc"}, "link that points outside"},
        {"EscapingLink", {"App.app/up", AE_IFLNK, {}, "../../.."}, "link that points outside"},
        {"LinkToTheRootItself", {"App.app/up", AE_IFLNK, {}, ".."}, "link that points outside"},
        {"EscapingHardLink", {"App.app/h", AE_IFREG, {}, "../secret", true}, "points outside"},
        {"AbsoluteHardLink", {"App.app/h", AE_IFREG, {}, "/etc/passwd", true}, "points outside"},
        {"Fifo", {"App.app/pipe", AE_IFIFO}, "not a file, folder or link"},
        {"Device", {"App.app/disk", AE_IFBLK}, "not a file, folder or link"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::remove_all(destination());
        // Each archive starts with a harmless folder and file, so the refusal must happen after
        // entries were already accepted.
        const auto error =
            extract({{"App.app", AE_IFDIR}, {"App.app/a", AE_IFREG, "a"}, testCase.hostile});
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QLatin1String(testCase.message))) << error->toStdString();
    }
    // Checked once after every case has run, so a write by any case to either escape target would
    // show up here.
    EXPECT_FALSE(fs::exists("/tmp/quorvel-absolute-entry"));
    EXPECT_FALSE(fs::exists(folder.file("escaped")));
}

TEST_F(ArchiveExtractorTest, NothingIsWrittenThroughALinkInTheArchive) {
    fs::create_directory(folder.file("outside"));
    // inner points at its own folder, so inner/file would resolve to App.app/file, still inside
    // the destination; the write is refused all the same.
    const auto error = extract({{"App.app", AE_IFDIR},
                                {"App.app/inner", AE_IFLNK, {}, "."},
                                {"App.app/inner/file", AE_IFREG, "x"}});
    // Writing through the link is refused even though the link stays inside.
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(fs::exists(destination() + "/App.app/file"));
}

TEST_F(ArchiveExtractorTest, DamagedEmptyAndMissingArchivesAreErrors) {
    // A file named like an archive whose contents are not a valid one.
    std::ofstream(folder.file("garbage.tar.gz"), std::ios::binary) << "\x1f\x8b not really gzip";
    fs::create_directory(destination());
    for (const char* name : {"garbage.tar.gz", "missing.tar.gz"}) {
        SCOPED_TRACE(name);
        // Neither a damaged archive nor a missing one may report success.
        EXPECT_TRUE(unpack(folder.file(name)).has_value());
    }
    // An archive with no entries at all is an error, not an empty success.
    EXPECT_TRUE(extract({}, "empty.tar.gz").has_value());
}

// An archive may hold at most so many entries and unpack to at most so many bytes, however well
// they pack; exactly the bound is fine.
TEST_F(ArchiveExtractorTest, EntriesAndUnpackedBytesAreBounded) {
    // Small bounds keep the cases fast: 4 entries and 1024 × 1024 = 1048576 bytes, the figures the
    // expected messages quote.
    limits.maximumEntries = 4;
    limits.maximumUnpackedBytes = 1024 * 1024;
    // Builds a regular file of the given number of NUL bytes; such files compress to very little.
    const auto filled = [](const char* path, std::size_t bytes) {
        return Entry{path, AE_IFREG, std::string(bytes, '\0')};
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* message;
    };
    // AtTheBounds has 4 entries and 512 KiB + 512 KiB = 1048576 bytes, exactly on both bounds, so
    // it must succeed. EntryFlood has 5 entries, one too many. In BombSpreadOverFiles each 600 KiB
    // file is under the bound, but together they make 1228800 bytes, so the limit applies to the
    // running total.
    const std::vector<Case> cases = {
        {"AtTheBounds",
         {{"App.app", AE_IFDIR},
          filled("App.app/a", 512 * 1024),
          filled("App.app/b", 512 * 1024),
          {"App.app/c", AE_IFDIR}},
         nullptr},
        {"EntryFlood",
         {{"App.app", AE_IFDIR}, {"App.app/1"}, {"App.app/2"}, {"App.app/3"}, {"App.app/4"}},
         "more than 4 entries"},
        // Two megabytes of zeros pack into a few kilobytes.
        {"Bomb",
         {{"App.app", AE_IFDIR}, filled("App.app/zeros", 2 * 1024 * 1024)},
         "more than 1048576 bytes"},
        {"BombSpreadOverFiles",
         {{"App.app", AE_IFDIR}, filled("App.app/a", 600 * 1024), filled("App.app/b", 600 * 1024)},
         "more than 1048576 bytes"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::remove_all(destination());
        const auto error = extract(testCase.entries);
        // A null message marks a case that must succeed.
        if (!testCase.message) {
            EXPECT_EQ(error, std::nullopt) << error->toStdString();
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QLatin1String(testCase.message))) << error->toStdString();
    }
}

TEST_F(ArchiveExtractorTest, RaisedCancelFlagStopsTheUnpacking) {
    // Raised before extraction starts, so not even the first entry may be written.
    cancelled.raise();
    const auto error = extract({{"App.app", AE_IFDIR}, {"App.app/a", AE_IFREG, "a"}});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QLatin1String("cancelled"))) << error->toStdString();
    EXPECT_FALSE(fs::exists(destination() + "/App.app/a"));
}

// What an archive says about set-ID, sticky and write-for-others bits is not kept; folders stay
// the owner's to change, so a refused update can always be removed again.
TEST_F(ArchiveExtractorTest, ModesLoseSetIDStickyAndWriteForOthers) {
    struct Case {
        const char* path;
        mode_t type;
        mode_t archived;
        mode_t unpacked;
    };
    // Worked: file 04755 loses set-user-ID and becomes 0755; 0666 becomes 0644. Folder 0777
    // becomes 0755, 01777 loses its sticky bit, and 0555 gains owner write to become 0755, so the
    // owner can always delete it. 02770 becomes 0750.
    const std::vector<Case> cases = {
        {"App.app/setuid", AE_IFREG, 04755, 0755}, {"App.app/setgid", AE_IFREG, 02711, 0711},
        {"App.app/shared", AE_IFREG, 0666, 0644},  {"App.app/plain", AE_IFREG, 0640, 0640},
        {"App.app/open", AE_IFDIR, 0777, 0755},    {"App.app/sticky", AE_IFDIR, 01777, 0755},
        {"App.app/sealed", AE_IFDIR, 0555, 0755},  {"App.app/groupset", AE_IFDIR, 02770, 0750},
    };
    // The app folder comes first with 0755, so every case's parent folder exists before the case
    // is unpacked.
    std::vector<Entry> entries{{"App.app", AE_IFDIR, {}, {}, false, 0755}};
    for (const Case& testCase : cases)
        entries.push_back({testCase.path, testCase.type, {}, {}, false, testCase.archived});
    const auto error = extract(entries);
    ASSERT_EQ(error, std::nullopt) << error->toStdString();
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        struct stat status {};
        // lstat examines the path itself. Masking with 07777 keeps the permission and special bits
        // and drops the file type.
        ASSERT_EQ(::lstat((destination() + "/" + testCase.path).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, testCase.unpacked);
    }
}

// A hard link whose target path runs through a chain of links that each look harmless.
TEST_F(ArchiveExtractorTest, NoHardLinkIsMadeThroughALink) {
    fs::create_directory(folder.file("outside"));
    std::ofstream(folder.file("outside/secret")) << "secret";
    // self points at App.app. Lexically, up's target self/self/../.. reduces to ".", inside the
    // app. Read through the links, though, it goes App.app, App.app, then the destination, then
    // the temporary folder. So App.app/up/outside/secret names the outside file.
    const auto error =
        extract({{"App.app", AE_IFDIR},
                 {"App.app/self", AE_IFLNK, {}, "."},
                 {"App.app/up", AE_IFLNK, {}, "self/self/../.."},
                 {"App.app/stolen", AE_IFREG, {}, "App.app/up/outside/secret", true}});
    ASSERT_TRUE(error.has_value());
    // A link count still at 1 means no second name was made for the outside file.
    EXPECT_EQ(fs::hard_link_count(folder.file("outside/secret")), 1u);
}

} // namespace
