#include "UpdateKit/ArchiveExtractor.h"

#include "TemporaryFolder.h"
#include "TestArchive.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using TestArchive::Entry;

namespace {

class ArchiveExtractorTest : public ::testing::Test {
protected:
    std::optional<QString> extract(const std::vector<Entry>& entries,
                                   const std::string& name = "update.tar.gz") {
        TestArchive::write(folder.file(name), entries);
        fs::create_directory(destination());
        return UpdateKit::ArchiveExtractor::extract(QString::fromStdString(folder.file(name)),
                                                    QString::fromStdString(destination()));
    }
    std::string destination() const { return folder.file("unpacked"); }

    TemporaryFolder folder;
};

TEST_F(ArchiveExtractorTest, UnpacksFoldersFilesAndInnerLinks) {
    for (const char* name : {"update.tar.gz", "update.zip"}) {
        SCOPED_TRACE(name);
        fs::remove_all(destination());
        const auto error =
            extract({{"App.app", AE_IFDIR},
                     {"App.app/Contents", AE_IFDIR},
                     {"App.app/Contents/MacOS", AE_IFDIR},
                     {"App.app/Contents/MacOS/App", AE_IFREG, "#!/bin/sh\n", {}, false, 0755},
                     {"App.app/Contents/Info", AE_IFREG, "info"},
                     {"App.app/Current", AE_IFLNK, {}, "Contents/MacOS"}},
                    name);
        ASSERT_EQ(error, std::nullopt) << error->toStdString();
        const std::string app = destination() + "/App.app";
        EXPECT_EQ(TestArchive::readBytes(app + "/Contents/Info"), "info");
        EXPECT_EQ(fs::status(app + "/Contents/MacOS/App").permissions() & fs::perms::owner_exec,
                  fs::perms::owner_exec);
        EXPECT_EQ(fs::read_symlink(app + "/Current"), "Contents/MacOS");
    }
}

TEST_F(ArchiveExtractorTest, RefusesEntriesThatWouldLandOutside) {
    struct Case {
        const char* name;
        Entry hostile;
        const char* message;
    };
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
        const auto error =
            extract({{"App.app", AE_IFDIR}, {"App.app/a", AE_IFREG, "a"}, testCase.hostile});
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QLatin1String(testCase.message))) << error->toStdString();
    }
    EXPECT_FALSE(fs::exists("/tmp/quorvel-absolute-entry"));
    EXPECT_FALSE(fs::exists(folder.file("escaped")));
}

TEST_F(ArchiveExtractorTest, NothingIsWrittenThroughALinkInTheArchive) {
    fs::create_directory(folder.file("outside"));
    const auto error = extract({{"App.app", AE_IFDIR},
                                {"App.app/inner", AE_IFLNK, {}, "."},
                                {"App.app/inner/file", AE_IFREG, "x"}});
    // Writing through the link is refused even though the link stays inside.
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(fs::exists(destination() + "/App.app/file"));
}

TEST_F(ArchiveExtractorTest, DamagedEmptyAndMissingArchivesAreErrors) {
    std::ofstream(folder.file("garbage.tar.gz"), std::ios::binary) << "\x1f\x8b not really gzip";
    fs::create_directory(destination());
    for (const char* name : {"garbage.tar.gz", "missing.tar.gz"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(UpdateKit::ArchiveExtractor::extract(QString::fromStdString(folder.file(name)),
                                                         QString::fromStdString(destination()))
                        .has_value());
    }
    EXPECT_TRUE(extract({}, "empty.tar.gz").has_value());
}

} // namespace
