/*
 * Tests StagedUpdate::install. The fixture makes an installed bundle of a chosen version and a
 * staging folder beside it with a 2.0 bundle unpacked inside. The first test checks that only an
 * older installed bundle is replaced and that the staging folder is removed in every case. The
 * second changes the staging folder after it was staged and expects the update to be discarded,
 * the installed 1.0 to stay, and no link to be followed while the folder is removed.
 */
#include "UpdateKit/StagedUpdate.h"

#include "Platform/BundleInfo.h"
#include "TemporaryFolder.h"
#include "TestBundle.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const QString identifier = QStringLiteral("dev.example.test");

// An installed bundle of some version beside a staging folder with "2.0" unpacked in it.
class StagedUpdateTest : public ::testing::Test {
protected:
    // With no version, only the path of a bundle that is never made is recorded, which is the
    // "Gone" case.
    void install(const char* version) {
        fs::create_directories(folder.file("installed"));
        installed = version ? TestBundle::makeApp(folder.file("installed"), identifier,
                                                  QString::fromLatin1(version))
                            : QString::fromStdString(folder.file("installed/Test.app"));
    }
    // Must run after install(), since the staging folder is made beside `installed`. It records
    // the folder in `staged` so tests can change it and later check it is gone.
    UpdateKit::StagedUpdate stage() {
        auto staging = UpdateKit::StagingFolder::make(installed);
        EXPECT_TRUE(staging.has_value());
        staged = staging->path().toStdString();
        TestBundle::makeApp(staged + "/unpacked", identifier, QStringLiteral("2.0"));
        // The update names its bundle relative to the staging folder and expects identifier
        // `identifier` at version 2.0.
        return {*staging, QStringLiteral("unpacked/Test.app"), identifier, QStringLiteral("2.0")};
    }
    // Reads the version from the bundle at `installed` as it is on disk now.
    QString installedVersion() const { return BundleInfo::read(installed).version(); }

    TemporaryFolder folder;
    QString installed;
    std::string staged;
};

struct InstallCase {
    const char* name;
    // The version in place when the install runs; none: the bundle is gone.
    const char* installedVersion;
    bool installs;
    const char* message;
};

TEST_F(StagedUpdateTest, InstallReplacesOnlyAnOlderBundleAndRemovesTheStagingFolder) {
    const std::vector<InstallCase> cases = {
        {"Older", "1.0", true, ""},
        {"ReplacedMeanwhileBySameVersion", "2.0", false, "not newer"},
        {"ReplacedMeanwhileByNewer", "2.1", false, "not newer"},
        {"Gone", nullptr, false, "could not take the place"},
    };
    for (const InstallCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case starts from an empty install folder, so no bundle or staging folder is left
        // from the case before.
        fs::remove_all(folder.file("installed"));
        install(testCase.installedVersion);
        // install returns a message on failure and nothing on success.
        const auto failure = stage().install(installed);
        EXPECT_EQ(failure.has_value(), !testCase.installs);
        if (failure) {
            EXPECT_TRUE(failure->contains(QLatin1String(testCase.message)))
                << failure->toStdString();
        }
        // When the install is refused, the version found before it is still in place.
        EXPECT_EQ(installedVersion(), testCase.installs
                                          ? QStringLiteral("2.0")
                                          : QString::fromLatin1(testCase.installedVersion));
        // symlink_status also reports a dangling link, so no leftover of any kind passes.
        EXPECT_FALSE(fs::exists(fs::symlink_status(staged))) << "nothing stays beside the bundle";
    }
}

// Between the check after the download and the install at the quit, anything may have happened to
// the staging folder; what is no longer exactly what was checked is discarded, not installed.
TEST_F(StagedUpdateTest, WhatChangedSinceTheCheckIsDiscarded) {
    struct Case {
        const char* name;
        std::function<void(const std::string& staged)> change;
    };
    // Replacements are built here, outside the staging folder. It is emptied before each case.
    const std::string elsewhere = folder.file("elsewhere");
    const auto bundleOf = [&](const QString& version, const QString& bundleIdentifier) {
        fs::create_directories(elsewhere);
        return TestBundle::makeApp(elsewhere, bundleIdentifier, version).toStdString();
    };
    const std::vector<Case> cases = {
        {"FolderReplacedByALink",
         [&](const std::string& path) {
             // The staging folder moves away and a link to it takes its place, so the same content
             // is now reached through a link.
             fs::rename(path, elsewhere);
             fs::create_directory_symlink(elsewhere, path);
         }},
        {"FolderSwappedForACopy",
         [&](const std::string& path) {
             // The copy has the same content, and chmod gives it the 0700 mode the original had,
             // so it differs only in being another folder.
             fs::rename(path, elsewhere);
             fs::copy(elsewhere, path, fs::copy_options::recursive);
             ::chmod(path.c_str(), 0700);
         }},
        {"FolderOpenedToOthers", [](const std::string& path) { ::chmod(path.c_str(), 0755); }},
        {"BundleOfAnotherVersion",
         [&](const std::string& path) {
             // Same identifier, but version 3.0 instead of the 2.0 that was checked.
             fs::remove_all(path + "/unpacked/Test.app");
             fs::rename(bundleOf(QStringLiteral("3.0"), identifier), path + "/unpacked/Test.app");
         }},
        {"BundleOfAnotherApp",
         [&](const std::string& path) {
             // Same version, but a different bundle identifier.
             fs::remove_all(path + "/unpacked/Test.app");
             fs::rename(bundleOf(QStringLiteral("2.0"), QStringLiteral("org.other.app")),
                        path + "/unpacked/Test.app");
         }},
        {"BundleReplacedByALink",
         [&](const std::string& path) {
             fs::remove_all(path + "/unpacked/Test.app");
             fs::create_directory_symlink(bundleOf(QStringLiteral("2.0"), identifier),
                                          path + "/unpacked/Test.app");
         }},
        {"InfoPlistReplacedByALink",
         [&](const std::string& path) {
             const std::string info = path + "/unpacked/Test.app/Contents/Info.plist";
             fs::remove(info);
             fs::create_symlink(
                 bundleOf(QStringLiteral("2.0"), identifier) + "/Contents/Info.plist", info);
         }},
    };
    // Installed once. Every case must leave this 1.0 in place.
    install("1.0");
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::remove_all(elsewhere);
        const UpdateKit::StagedUpdate update = stage();
        testCase.change(staged);
        const auto failure = update.install(installed);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(QLatin1String("discarded"))) << failure->toStdString();
        EXPECT_EQ(installedVersion(), "1.0");
        EXPECT_FALSE(fs::exists(fs::symlink_status(staged)));
        // When the staging content was moved here, removing the staging path, which is a link in
        // that case, must leave the real tree intact.
        if (fs::exists(elsewhere + "/unpacked")) {
            EXPECT_TRUE(fs::exists(elsewhere + "/unpacked/Test.app")) << "a link is not followed";
        }
    }
}

} // namespace
