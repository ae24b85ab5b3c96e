#include "UpdateKit/StagedUpdate.h"

#include "TemporaryFolder.h"
#include "TestBundle.h"
#include "UpdateKit/BundleInfo.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct InstallCase {
    const char* name;
    // The version in place when the install runs; empty: the bundle is gone.
    const char* installedVersion;
    bool installs;
    const char* message;
};

// An installed bundle of some version and a staged "2.0" beside it.
TEST(StagedUpdateTest, InstallReplacesOnlyAnOlderBundleAndRemovesTheStagingFolder) {
    const std::vector<InstallCase> cases = {
        {"Older", "1.0", true, ""},
        {"ReplacedMeanwhileBySameVersion", "2.0", false, "not newer"},
        {"ReplacedMeanwhileByNewer", "2.1", false, "not newer"},
        {"Gone", "", false, "could not take the place"},
    };
    for (const InstallCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        const QString identifier = QStringLiteral("dev.example.test");
        fs::create_directories(folder.file("installed"));
        const std::string staging = folder.file("installed/.Test.app.update-a1b2c3");
        fs::create_directories(staging + "/unpacked");
        const QString installed =
            std::string(testCase.installedVersion).empty()
                ? QString::fromStdString(folder.file("installed/Test.app"))
                : TestBundle::makeApp(folder.file("installed"), identifier,
                                      QString::fromLatin1(testCase.installedVersion));
        const UpdateKit::StagedUpdate update{
            QString::fromStdString(staging),
            TestBundle::makeApp(staging + "/unpacked", identifier, QStringLiteral("2.0")),
            QStringLiteral("2.0")};

        const auto failure = update.install(installed);
        EXPECT_EQ(failure.has_value(), !testCase.installs);
        if (failure) {
            EXPECT_TRUE(failure->contains(QLatin1String(testCase.message)))
                << failure->toStdString();
        }
        EXPECT_EQ(UpdateKit::BundleInfo::read(installed).version(),
                  testCase.installs ? QStringLiteral("2.0")
                                    : QString::fromLatin1(testCase.installedVersion));
        EXPECT_FALSE(fs::exists(staging)) << "nothing stays beside the bundle";
    }
}

} // namespace
