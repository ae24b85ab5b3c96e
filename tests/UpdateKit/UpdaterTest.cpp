/*
 * Tests the Updater against app bundles written into a temporary folder, with the defaults domain
 * kept in a file in that same folder. Every updater is built through makeUpdater, which wires it
 * to the fixture's recording driver and defaults file, so updaters created one after another in a
 * test read what earlier ones stored. The tests cover what start() accepts or rejects and the
 * signal it emits on success. They also cover storing the automatic-update switches and the
 * scheduled check date across a restart, and removing an earlier install's leftovers next to the
 * bundle.
 */
#include "UpdateKit/Updater.h"

#include "Platform/DefaultsFile.h"
#include "RecordingWorkspace.h"
#include "TemporaryFolder.h"
#include "TestBundle.h"
#include "UpdateKit/windows/StandardUserDriver.h"

#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

using UpdateKit::StandardUserDriver;
using UpdateKit::Updater;

namespace {

// Records the steps the updater shows, as the update windows would see them.
class RecordingDriver : public StandardUserDriver {
public:
    using StandardUserDriver::StandardUserDriver;

    // Records the step and then calls the base implementation, so the standard check behaviour
    // still runs.
    void showUserInitiatedUpdateCheck(Cancellation cancellation) override {
        steps.push_back("check");
        StandardUserDriver::showUserInitiatedUpdateCheck(std::move(cancellation));
    }
    // Records the error with an "error: " prefix and acknowledges it at once instead of calling
    // the base, so the updater is never left waiting for someone to close an alert.
    void showUpdaterError(const UpdateKit::UpdateError& error,
                          Acknowledgement acknowledgement) override {
        steps.push_back("error: " + error.description.toStdString());
        acknowledgement();
    }

    // Steps in the order the updater reached them.
    std::vector<std::string> steps;
};

class UpdaterTest : public ::testing::Test {
protected:
    // The same bundle path is passed for both of the updater's first two arguments, and every
    // updater in a test shares the fixture's driver and defaults.
    std::unique_ptr<Updater> makeUpdater(const QString& bundle) {
        return std::make_unique<Updater>(bundle, bundle, driver, defaults);
    }

    // Declaration order matters here: members are initialized top to bottom, so the folder must
    // exist before the defaults file names a path in it, and the workspace must exist before the
    // driver that is built from it.
    TemporaryFolder folder;
    DefaultsFile defaults{QString::fromStdString(folder.file("domain.plist"))};
    RecordingWorkspace workspace;
    RecordingDriver driver{QString(), workspace};
};

// With writesInfo false no bundle is written, and the updater is pointed at a Missing.app path
// that does not exist; info is the dictionary written otherwise, and starts is the expected
// outcome.
struct StartCase {
    const char* name;
    bool writesInfo;
    PlistValue::Dictionary info;
    bool starts;
};

// A missing key, an empty or non-text feed URL, or no bundle at all all give the same "no feed"
// message, so an updater with only one of the two keys counts as having no feed.
TEST_F(UpdaterTest, StartsOnlyWithAFeedURLAndAPublicKey) {
    const auto feed = TestBundle::feedEntries();
    const QString url = QStringLiteral("UKFeedURL");
    const QString key = QStringLiteral("UKPublicEDKey");
    const std::vector<StartCase> cases = {
        {"NoInfoPlist", false, {}, false},
        {"NoKeys", true, {{QStringLiteral("CFBundleVersion"), PlistValue::string("7")}}, false},
        {"OnlyFeedURL", true, {{url, feed.at(url)}}, false},
        {"OnlyPublicKey", true, {{key, feed.at(key)}}, false},
        {"EmptyFeedURL", true, {{url, PlistValue::string("")}, {key, feed.at(key)}}, false},
        {"FeedURLNotText", true, {{url, PlistValue::boolean(true)}, {key, feed.at(key)}}, false},
        {"BothKeys", true, feed, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case writes its own bundle under its own name, so no case sees another case's
        // files.
        const QString bundle = testCase.writesInfo
                                   ? TestBundle::make(folder.path(), testCase.info, testCase.name)
                                   : QString::fromStdString(folder.file("Missing.app"));
        const auto updater = makeUpdater(bundle);
        // The spy is attached before start(), so it counts only the emission from start(): one on
        // success and none on failure.
        QSignalSpy canCheckChanged(updater.get(), &Updater::canCheckForUpdatesChanged);
        const auto error = updater->start();
        if (testCase.starts) {
            EXPECT_FALSE(error.has_value());
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->description, "No update feed is configured for this app.");
        }
        EXPECT_EQ(updater->canCheckForUpdates(), testCase.starts);
        EXPECT_EQ(canCheckChanged.count(), testCase.starts ? 1 : 0);
    }
}

// Neither switch needs start(), so the bundle has no info entries at all.
TEST_F(UpdaterTest, AutomaticSwitchesAreStoredAndSignalledOnChange) {
    const QString bundle = TestBundle::make(folder.path(), {});
    {
        const auto updater = makeUpdater(bundle);
        EXPECT_FALSE(updater->automaticallyChecksForUpdates());
        EXPECT_FALSE(updater->allowsAutomaticUpdates());
        QSignalSpy checksChanged(updater.get(), &Updater::automaticallyChecksForUpdatesChanged);
        QSignalSpy allowsChanged(updater.get(), &Updater::allowsAutomaticUpdatesChanged);
        QSignalSpy downloadsChanged(updater.get(), &Updater::automaticallyDownloadsUpdatesChanged);
        updater->setAutomaticallyChecksForUpdates(true);
        // Setting the same value a second time must not emit again, so the checks signal is
        // counted once.
        updater->setAutomaticallyChecksForUpdates(true);
        updater->setAutomaticallyDownloadsUpdates(true);
        EXPECT_EQ(checksChanged.count(), 1);
        // No setter for allowsAutomaticUpdates is called, yet it goes from false to true with
        // exactly one signal, so it follows the other two switches.
        EXPECT_EQ(allowsChanged.count(), 1);
        EXPECT_EQ(downloadsChanged.count(), 1);
        EXPECT_TRUE(updater->allowsAutomaticUpdates());
    }
    // The first updater has already been destroyed here; a separate DefaultsFile reading the same
    // file proves the switches reached disk and were not just cached.
    DefaultsFile reread(QString::fromStdString(folder.file("domain.plist")));
    EXPECT_EQ(reread.object(QStringLiteral("UKAutomaticallyChecksForUpdates")),
              PlistValue::boolean(true));
    EXPECT_EQ(reread.object(QStringLiteral("UKAutomaticallyDownloadsUpdates")),
              PlistValue::boolean(true));
    // A new updater on the same defaults must start with both switches on.
    const auto next = makeUpdater(bundle);
    EXPECT_TRUE(next->automaticallyChecksForUpdates());
    EXPECT_TRUE(next->automaticallyDownloadsUpdates());
}

TEST_F(UpdaterTest, LastCheckDateComesFromTheDomain) {
    // A fixed UTC instant is stored in the domain before the updater exists, and
    // lastUpdateCheckDate must return it unchanged.
    const QDateTime checked = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    defaults.set(QStringLiteral("UKLastCheckTime"), PlistValue::date(checked));
    const auto updater = makeUpdater(TestBundle::make(folder.path(), {}));
    EXPECT_EQ(updater->lastUpdateCheckDate(), checked);
}

// Unlike a missing feed, these bundles have both keys but values the updater cannot use: a plain
// HTTP URL, a relative name, or a key string it rejects.
TEST_F(UpdaterTest, StartFailsForAFeedOrKeyItCannotUse) {
    const auto feed = TestBundle::feedEntries();
    const QString url = QStringLiteral("UKFeedURL");
    const QString key = QStringLiteral("UKPublicEDKey");
    struct Case {
        const char* name;
        QString feedURL;
        QString publicKey;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"PlainHTTP", QStringLiteral("http://updates.example/appcast.xml"), feed.at(key).toString(),
         "must be an HTTPS address"},
        {"NotAnAddress", QStringLiteral("appcast.xml"), feed.at(key).toString(),
         "must be an HTTPS address"},
        {"ShortKey", feed.at(url).toString(), QStringLiteral("c2hvcnQ="), "key"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto updater =
            makeUpdater(TestBundle::make(folder.path(),
                                         {{url, PlistValue::string(testCase.feedURL)},
                                          {key, PlistValue::string(testCase.publicKey)}},
                                         testCase.name));
        const auto error = updater->start();
        ASSERT_TRUE(error.has_value());
        // Only a fragment of the message is matched, and the full description is printed when the
        // match fails.
        EXPECT_TRUE(error->description.contains(QLatin1String(testCase.message)))
            << error->description.toStdString();
        EXPECT_FALSE(updater->canCheckForUpdates());
    }
}

// start() must delete the hidden ".Test.app.update-…" folder with everything nested in it, but
// leave alone a sibling app and a leftover named after that sibling.
TEST_F(UpdaterTest, StartRemovesWhatAnEarlierInstallLeftBesideTheBundle) {
    const QString bundle = TestBundle::make(folder.path(), TestBundle::feedEntries());
    std::filesystem::create_directories(folder.file(".Test.app.update-a1b2c3/unpacked/Test.app"));
    std::filesystem::create_directories(folder.file("Other.app"));
    std::filesystem::create_directories(folder.file(".Other.app.update-a1b2c3"));
    const auto updater = makeUpdater(bundle);
    ASSERT_FALSE(updater->start().has_value());
    EXPECT_FALSE(std::filesystem::exists(folder.file(".Test.app.update-a1b2c3")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("Other.app")));
    EXPECT_TRUE(std::filesystem::exists(folder.file(".Other.app.update-a1b2c3")));
}

// Three updaters run one after another on the same bundle and defaults: one turns checks on, one
// restarts and turns them off, and one confirms the off state survived.
TEST_F(UpdaterTest, ScheduleRunsADayAfterTheSwitchSurvivesARestartAndStopsWhenOff) {
    const QString bundle = TestBundle::make(folder.path(), TestBundle::feedEntries());
    std::optional<QDateTime> due;
    {
        const auto updater = makeUpdater(bundle);
        ASSERT_FALSE(updater->start().has_value());
        // Starting with the switch off schedules nothing.
        EXPECT_FALSE(updater->nextScheduledCheck().has_value());
        const QDateTime before = QDateTime::currentDateTimeUtc();
        updater->setAutomaticallyChecksForUpdates(true);
        due = updater->nextScheduledCheck();
        ASSERT_TRUE(due.has_value());
        // The two bounds bracket the moment the switch was set, so the due time must be exactly
        // one day after that call, give or take the test's own run time.
        EXPECT_GE(*due, before.addDays(1));
        EXPECT_LE(*due, QDateTime::currentDateTimeUtc().addDays(1));
    }
    {
        const auto restarted = makeUpdater(bundle);
        ASSERT_FALSE(restarted->start().has_value());
        // After a restart the stored due time is reused rather than counted again from now.
        EXPECT_EQ(restarted->nextScheduledCheck(), due);
        restarted->setAutomaticallyChecksForUpdates(false);
        EXPECT_FALSE(restarted->nextScheduledCheck().has_value());
    }
    const auto off = makeUpdater(bundle);
    ASSERT_FALSE(off->start().has_value());
    EXPECT_FALSE(off->nextScheduledCheck().has_value());
}

} // namespace
