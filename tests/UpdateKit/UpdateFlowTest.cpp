/*
 * Drives Updater end to end against a local feed server. SetUp generates a signing key, installs a
 * 1.0 bundle whose Info.plist points at the served appcast, and starts an Updater that talks to a
 * SessionRecorder. Tests publish bundles as signed archives, write feeds from their items, then
 * use check and answer to step a session through the replies the recorder holds. They compare the
 * recorded steps, the installed version and the entries beside the bundle.
 * restartWithScheduledChecks reopens the updater with an overdue check, and the staged spy counts
 * updates set aside for installation at quit.
 */
#include "Platform/BundleInfo.h"
#include "Platform/DefaultsFile.h"
#include "ReleaseTool.h"
#include "TemporaryFolder.h"
#include "TestArchive.h"
#include "TestBundle.h"
#include "UpdateKit/Appcast.h"
#include "UpdateKit/Updater.h"
#include "UpdateKit/UserDriver.h"
#include "UpdateServer.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace fs = std::filesystem;
using UpdateKit::UpdateChoice;
using UpdateKit::Updater;
using UpdateKit::UserDriver;

namespace {

// Records every step of a session and keeps its replies and cancel callbacks for the test to use.
// Results are acknowledged at once, without the alert.
class SessionRecorder : public UserDriver {
public:
    // Keeping the cancellation lets a test end the check itself. showDownloadInitiated later
    // replaces it, so cancel ends whichever of the two phases was shown last.
    void showUserInitiatedUpdateCheck(Cancellation cancellation) override {
        steps.push_back("checking");
        cancel = std::move(cancellation);
    }
    void showUpdateFound(const UpdateKit::AppcastItem& item, const UpdateKit::UserUpdateState&,
                         Reply reply) override {
        // The step carries the version, so tests can compare against strings like "found 2.0".
        steps.push_back("found " + item.versionString.toStdString());
        found = item;
        // The reply is left unanswered. The session waits until a test calls it through answer,
        // and sessionPaused treats a held prompt as a pause.
        prompt = std::move(reply);
    }
    void showUpdateNotFound(const UpdateKit::UpdateError&, Acknowledgement done) override {
        steps.push_back("no-update");
        // Acknowledged at once, so the session can go on to dismissed without any window.
        done();
    }
    void showUpdaterError(const UpdateKit::UpdateError& error, Acknowledgement done) override {
        steps.push_back("failed");
        // Only the latest description is kept. Tests search it for an expected fragment.
        message = error.description.toStdString();
        done();
    }
    void showDownloadInitiated(Cancellation cancellation) override {
        steps.push_back("downloading");
        cancel = std::move(cancellation);
    }
    void showDownloadProgress(std::int64_t received, std::int64_t) override {
        // Only the received count is kept. A test compares the final value with the archive's size
        // on disk.
        lastReceived = received;
    }
    void showDownloadDidStartExtractingUpdate() override {
        steps.push_back("extracting");
        // exchange empties cancel before the call, so this callback runs at most once.
        if (cancelWhenExtracting)
            std::exchange(cancel, nullptr)();
    }
    void showReadyToInstallAndRelaunch(Reply reply) override {
        steps.push_back("ready");
        ready = std::move(reply);
    }
    void dismissUpdateInstallation() override { steps.push_back("dismissed"); }
    void backgroundSessionStarted(Cancellation cancellation) override {
        // The callback is held only while a scheduled session runs, because backgroundSessionEnded
        // clears it. A non-null value therefore means such a session is in progress.
        background = std::move(cancellation);
    }
    void backgroundSessionEnded() override { background = nullptr; }

    // The cancel callback of a session nobody asked for, while it runs.
    Cancellation background;
    bool cancelWhenExtracting = false;
    std::vector<std::string> steps;
    std::string message;
    UpdateKit::AppcastItem found;
    Reply prompt;
    Reply ready;
    Cancellation cancel;
    std::int64_t lastReceived = 0;
};

using Steps = std::vector<std::string>;

// Feed items whose update must not be installed, each with a part of the error it ends in.
struct RefusedCase {
    const char* name;
    std::function<std::string()> item;
    const char* message;
};

std::vector<RefusedCase> operator+(std::vector<RefusedCase> cases,
                                   const std::vector<RefusedCase>& more) {
    // cases is taken by value, so refusedCases() + hostileCases() builds one list without changing
    // either source.
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// A running bundle "1.0" beside a feed on 127.0.0.1 that offers what each test publishes, with
// archives and items made by quorvel-release.
class UpdateFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(served());
        fs::create_directories(folder.file("installed"));
        fs::create_directories(folder.file("builds"));
        // The key pair must exist before the bundle is made, because the bundle embeds the public
        // key. The first line of the tool's output is taken as that key.
        publicKey = firstLine(releaseTool({"generate-keys", folder.file("private.key")}));
        bundle = TestBundle::makeApp(
            folder.file("installed"), identifier, QStringLiteral("1.0"),
            {{QStringLiteral("UKFeedURL"),
              PlistValue::string(QString::fromStdString(server.url("appcast.xml")))},
             {QStringLiteral("UKPublicEDKey"),
              PlistValue::string(QString::fromStdString(publicKey))}});
        TestBundle::withBackend(bundle);
        updater = std::make_unique<Updater>(bundle, bundle, driver, defaults);
        updater->setLimits(testLimits());
        // start reports a problem as a value, so an empty result means the updater is running.
        ASSERT_FALSE(updater->start().has_value());
    }

    // Builds a bundle of that version, packs it and returns its feed item; `archiveName` is also
    // the path under which the item's URL points (the server's misbehaving paths included).
    std::string publish(const QString& version, const std::string& urlPath,
                        const QString& bundleIdentifier = identifier,
                        const std::function<void(const std::string&)>& addToBundle = {}) {
        const std::string build = folder.file("builds/" + version.toStdString());
        // Each version gets its own builds folder, cleared first, so a version published again
        // carries nothing left over from an earlier case.
        fs::remove_all(build);
        fs::create_directories(build);
        TestBundle::makeApp(build, bundleIdentifier, version);
        if (addToBundle)
            addToBundle(build + "/Test.app");
        // The archive always lands at served/<version>.tar.gz. Only the URL in the item can point
        // at one of the server's misbehaving paths, such as long/ or stall.
        const std::string archive = served() + "/" + version.toStdString() + ".tar.gz";
        TestArchive::writeTree(archive, build + "/Test.app");
        // The tool signs the archive with the private key, so the item carries the edSignature
        // attribute that the Tampered and Unsigned cases alter.
        return releaseTool({"item", folder.file("private.key"), archive, "--version",
                            version.toStdString(), "--url", server.url(urlPath)});
    }
    void writeFeed(const std::string& items) {
        std::ofstream(folder.file("items.xml")) << items;
        // The feed is built from the items file and written where the server serves appcast.xml,
        // replacing any earlier feed.
        const std::string feed = releaseTool({"feed", "Test", folder.file("items.xml")});
        std::ofstream(served() + "/appcast.xml") << feed;
    }
    void check() {
        updater->checkForUpdates();
        // Waits up to ten seconds. On a timeout, the steps recorded so far are printed.
        ASSERT_TRUE(QTest::qWaitFor([this] { return sessionPaused(); }, 10000)) << trace();
    }
    // The session waits for the test, or is over.
    bool sessionPaused() const {
        // Paused means an unanswered found prompt, an unanswered ready prompt, or an updater free
        // for a new check.
        return driver.prompt || driver.ready || updater->canCheckForUpdates();
    }
    void answer(UserDriver::Reply& reply, UpdateChoice choice) {
        ASSERT_TRUE(reply) << trace();
        // The reply is cleared before it is called. Otherwise the wait below would see the old
        // reply, count the session as paused and return at once.
        std::exchange(reply, nullptr)(choice);
        ASSERT_TRUE(QTest::qWaitFor([this] { return sessionPaused(); }, 10000)) << trace();
    }
    std::string trace() const {
        std::string text;
        for (const auto& step : driver.steps)
            text += step + " ";
        // The steps are joined by spaces, followed by the last error's description.
        return text + driver.message;
    }
    QString installedVersion() const { return BundleInfo::read(bundle).version(); }
    bool onlyTheBundleIsInstalled() const {
        // True only when the installed folder holds exactly one entry and that entry is Test.app.
        // Any staging folder or partial download beside the bundle makes it false.
        return fs::directory_iterator(folder.file("installed"))->path().filename() == "Test.app" &&
               std::distance(fs::directory_iterator(folder.file("installed")),
                             fs::directory_iterator()) == 1;
    }
    std::string served() const { return folder.file("served"); }
    std::vector<RefusedCase> refusedCases();
    std::vector<RefusedCase> hostileCases();
    // Small unpacking bounds; a connection silent for `stallTimeout` fails.
    static UpdateKit::UpdateLimits
    testLimits(std::chrono::seconds stallTimeout = std::chrono::seconds(1));

    // The updater again, with automatic checks on, downloads as given and the next check overdue:
    // a scheduled check starts as soon as events are processed, the next ones `interval` apart.
    void restartWithScheduledChecks(bool downloads,
                                    std::chrono::seconds interval = std::chrono::hours(24)) {
        // The old updater is released before the defaults change, so only the new one runs with
        // the new settings.
        updater.reset();
        defaults.set(QStringLiteral("UKAutomaticallyChecksForUpdates"), PlistValue::boolean(true));
        defaults.set(QStringLiteral("UKAutomaticallyDownloadsUpdates"),
                     PlistValue::boolean(downloads));
        defaults.set(QStringLiteral("UKNextCheckTime"),
                     PlistValue::date(QDateTime::currentDateTimeUtc().addDays(-1)));
        updater = std::make_unique<Updater>(bundle, bundle, driver, defaults);
        updater->setLimits(testLimits());
        updater->setUpdateCheckInterval(interval);
        // The spy is attached before start, so an update staged by the first scheduled session is
        // already counted.
        staged = std::make_unique<QSignalSpy>(updater.get(), &Updater::willInstallUpdateOnQuit);
        ASSERT_FALSE(updater->start().has_value());
    }
    // Waits until the next scheduled session is over or prompts.
    void waitForScheduledSession() {
        // The spy is made on entry, so it counts only the session that follows. Two changes mean
        // that session began and ended; a held prompt means it stopped to ask.
        QSignalSpy canCheck(updater.get(), &Updater::canCheckForUpdatesChanged);
        ASSERT_TRUE(QTest::qWaitFor([&] { return canCheck.count() >= 2 || driver.prompt; }, 10000))
            << trace();
    }
    // The versions of the bundles unpacked in staging folders beside the installed one.
    std::vector<std::string> stagedVersions() const {
        std::vector<std::string> versions;
        // Every entry other than Test.app is treated as a staging folder and read at
        // unpacked/Test.app.
        for (const auto& entry : fs::directory_iterator(folder.file("installed"))) {
            if (entry.path().filename() != "Test.app")
                versions.push_back(
                    BundleInfo::read(QString::fromStdString(entry.path() / "unpacked/Test.app"))
                        .version()
                        .toStdString());
        }
        return versions;
    }
    // The application quits as it does when the user quits it.
    static void quitApplication() {
        // The zero-delay timer queues the quit, so exec returns as soon as the event loop runs it,
        // taking the same path as a quit by the user.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    static inline const QString identifier = QStringLiteral("dev.example.test");
    TemporaryFolder folder;
    // Requests are logged to a file, which server.requested consults to tell whether a path was
    // ever fetched.
    UpdateServer server{folder.file("served"), folder.file("requests.log")};
    // The defaults live in the temporary folder and survive the restarts within one test.
    DefaultsFile defaults{QString::fromStdString(folder.file("domain.plist"))};
    SessionRecorder driver;
    std::string publicKey;
    QString bundle;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<QSignalSpy> staged;
};

TEST_F(UpdateFlowTest, NothingNewerMeansNoUpdate) {
    writeFeed(publish(QStringLiteral("0.9"), "0.9.tar.gz") +
              publish(QStringLiteral("1.0"), "1.0.tar.gz"));
    // Before any check there is no date; after a check that found nothing, one is set.
    EXPECT_FALSE(updater->lastUpdateCheckDate().has_value());
    check();
    // Offered 0.9 and 1.0 while 1.0 is installed, so neither counts as newer.
    EXPECT_EQ(driver.steps, (Steps{"checking", "no-update", "dismissed"}));
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_TRUE(updater->lastUpdateCheckDate().has_value());
}

TEST_F(UpdateFlowTest, FoundUpdateIsDownloadedVerifiedAndUnpackedBesideTheBundle) {
    // Of the two newer items, only the newest, 2.0, is offered.
    writeFeed(publish(QStringLiteral("1.5"), "1.5.tar.gz") +
              publish(QStringLiteral("2.0"), "2.0.tar.gz"));
    check();
    EXPECT_EQ(driver.found.versionString, "2.0");
    EXPECT_FALSE(updater->canCheckForUpdates()) << "a session is running";
    answer(driver.prompt, UpdateChoice::install);
    EXPECT_EQ(driver.steps, (Steps{"checking", "found 2.0", "downloading", "extracting", "ready"}));
    // The last progress count equals the archive's size on disk, so the whole file arrived.
    EXPECT_EQ(driver.lastReceived, fs::file_size(served() + "/2.0.tar.gz"));
    int staged = 0;
    for (const auto& entry : fs::directory_iterator(folder.file("installed"))) {
        // Unpacked updates wait in folders named ".Test.app.update-…" beside the installed bundle.
        if (entry.path().filename().string().starts_with(".Test.app.update-")) {
            ++staged;
            EXPECT_EQ(BundleInfo::read(QString::fromStdString(entry.path() / "unpacked/Test.app"))
                          .version(),
                      "2.0");
        }
    }
    EXPECT_EQ(staged, 1);

    answer(driver.ready, UpdateChoice::dismiss);
    EXPECT_EQ(driver.steps.back(), "dismissed");
    // Dismissing at the ready step removes the staging folder, and the installed 1.0 stays in
    // place.
    EXPECT_TRUE(onlyTheBundleIsInstalled()) << "the declined update is removed";
    EXPECT_EQ(installedVersion(), "1.0");
}

std::vector<RefusedCase> UpdateFlowTest::refusedCases() {
    return {
        {"Tampered",
         [this] {
             // Published first, so the item holds the signature of the untouched archive.
             const std::string item = publish(QStringLiteral("2.0"), "2.0.tar.gz");
             const std::string archive = served() + "/2.0.tar.gz";
             std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
             // One byte in the middle is overwritten after signing, so the archive keeps its size
             // but no longer matches the signature.
             file.seekp(static_cast<std::streamoff>(fs::file_size(archive) / 2));
             file.put('!');
             return item;
         },
         "signature does not match"},
        {"Unsigned",
         [this] {
             std::string item = publish(QStringLiteral("2.0"), "2.0.tar.gz");
             // 23 is the length of updatekit:edSignature=" itself, so start points at the first
             // character of the value.
             const auto start = item.find("updatekit:edSignature=\"") + 23;
             // The value between the quotes is emptied and the attribute left in place. This
             // case's message is never checked, because the test expects the item not to be
             // offered at all.
             item.replace(start, item.find('"', start) - start, "");
             return item;
         },
         "2.0"},
        {"LongerThanAnnounced",
         [this] { return publish(QStringLiteral("2.0"), "long/2.0.tar.gz"); }, "more data"},
        {"ShorterThanAnnounced",
         [this] { return publish(QStringLiteral("2.0"), "short/2.0.tar.gz"); }, "announced"},
        {"AnotherApp",
         [this] {
             return publish(QStringLiteral("2.0"), "2.0.tar.gz", QStringLiteral("org.other.app"));
         },
         "another app"},
        {"NotNewerInside",
         [this] {
             std::string item = publish(QStringLiteral("0.5"), "0.5.tar.gz");
             const std::string claimed = "<updatekit:version>0.5";
             // The archive holds a 0.5 bundle, but the item claims 2.0. It is offered as an
             // update, and the mismatch must be found after unpacking.
             item.replace(item.find(claimed), claimed.size(), "<updatekit:version>2.0");
             return item;
         },
         "announced 2.0"},
        {"RedirectedToHTTP",
         [this] { return publish(QStringLiteral("2.0"), "redirect-http/2.0.tar.gz"); }, "insecure"},
    };
}

TEST_F(UpdateFlowTest, RefusedUpdatesChangeNothing) {
    // Every case runs on the same updater, so steps and message are reset first.
    for (const RefusedCase& testCase : refusedCases() + hostileCases()) {
        SCOPED_TRACE(testCase.name);
        driver.steps.clear();
        driver.message.clear();
        writeFeed(testCase.item());
        check();
        // Cases refused before any prompt skip the answer. The others are told to install, so the
        // failure happens during download or unpacking.
        if (driver.prompt)
            answer(driver.prompt, UpdateChoice::install);
        if (std::string(testCase.name) == "Unsigned") {
            EXPECT_EQ(driver.steps, (Steps{"checking", "no-update", "dismissed"}))
                << "an unsigned item is not offered";
            continue;
        }
        ASSERT_GE(driver.steps.size(), 2u);
        // The failure is the step just before the closing dismissed.
        EXPECT_EQ(driver.steps[driver.steps.size() - 2], "failed") << trace();
        EXPECT_NE(driver.message.find(testCase.message), std::string::npos) << driver.message;
        EXPECT_EQ(installedVersion(), "1.0");
        EXPECT_TRUE(onlyTheBundleIsInstalled());
        EXPECT_TRUE(updater->canCheckForUpdates());
    }
}

TEST_F(UpdateFlowTest, StalledServerEndsTheCheckWithAnError) {
    // The bundle's feed URL points at the stalling path, so the check itself stalls. The
    // testLimits stall limit of one second ends it.
    auto info = TestBundle::feedEntries(QString::fromStdString(server.url("stall")));
    info[QStringLiteral("UKPublicEDKey")] = PlistValue::string(QString::fromStdString(publicKey));
    fs::create_directories(folder.file("stalling"));
    const QString stalling = TestBundle::withBackend(
        TestBundle::makeApp(folder.file("stalling"), identifier, QStringLiteral("1.0"), info));
    // A second updater is built on the same recorder and defaults, so its steps land in the same
    // recorded list.
    Updater stalled(stalling, stalling, driver, defaults);
    stalled.setLimits(testLimits());
    ASSERT_FALSE(stalled.start().has_value());
    stalled.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalled.canCheckForUpdates(); }, 10000));
    EXPECT_EQ(driver.steps, (Steps{"checking", "failed", "dismissed"}));
    EXPECT_NE(driver.message.find("in time"), std::string::npos) << driver.message;
}

TEST_F(UpdateFlowTest, CancelEndsTheCheckOrTheDownloadWithoutAnError) {
    // The feed loads normally, but the item's archive URL is the server's stalling path.
    writeFeed(publish(QStringLiteral("2.0"), "stall"));
    updater->checkForUpdates();
    ASSERT_TRUE(driver.cancel);
    // Cancelled right after checkForUpdates, before any reply arrives, so the session ends at once
    // with no failed step.
    std::exchange(driver.cancel, nullptr)();
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_EQ(driver.steps, (Steps{"checking", "dismissed"}));

    driver.steps.clear();
    // The stall limit is raised to 60 seconds, so the stalled download is still running when it is
    // cancelled below.
    updater->setLimits(testLimits(std::chrono::seconds(60)));
    check();
    std::exchange(driver.prompt, nullptr)(UpdateChoice::install);
    EXPECT_EQ(driver.steps, (Steps{"checking", "found 2.0", "downloading"}));
    // The cancel ends the session at once: dismissed is recorded, the updater is free again, and
    // nothing is left beside the bundle.
    std::exchange(driver.cancel, nullptr)();
    EXPECT_EQ(driver.steps.back(), "dismissed");
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_TRUE(onlyTheBundleIsInstalled());
}

TEST_F(UpdateFlowTest, SkippedVersionIsRememberedAndInformationOnlyUpdatesOnlyPoint) {
    writeFeed(publish(QStringLiteral("2.0"), "2.0.tar.gz"));
    check();
    // Skipping stores the version under UKSkippedVersion in the defaults.
    answer(driver.prompt, UpdateChoice::skip);
    EXPECT_EQ(defaults.object(QStringLiteral("UKSkippedVersion")), PlistValue::string("2.0"));
    // The stored skip does not hide 2.0 from a check the user asks for.
    check();
    EXPECT_EQ(driver.found.versionString, "2.0") << "a check the user asks for offers it again";
    answer(driver.prompt, UpdateChoice::dismiss);

    driver.steps.clear();
    // An item that carries only a version and a link, with no archive.
    writeFeed(releaseTool({"info-item", "--version", "3.0", "--link", "https://example.org/3.0"}));
    check();
    EXPECT_TRUE(driver.found.isInformationOnlyUpdate);
    // Choosing install on an information-only item downloads nothing and simply ends the session.
    answer(driver.prompt, UpdateChoice::install);
    EXPECT_EQ(driver.steps, (Steps{"checking", "found 3.0", "dismissed"}));
}

TEST_F(UpdateFlowTest, ScheduledChecksShowNothingButAnUpdateToOffer) {
    struct Case {
        const char* name;
        bool downloads;
        std::function<std::string()> feed;
        Steps steps;
    };
    // Builds the feed text without writing it, so each case writes its feed just before the
    // restart.
    const auto feedOf = [this](const std::string& items) {
        std::ofstream(folder.file("items.xml")) << items;
        return releaseTool({"feed", "Test", folder.file("items.xml")});
    };
    const std::vector<Case> cases = {
        {"NothingNewer",
         true,
         [&] { return feedOf(publish(QStringLiteral("1.0"), "1.0.tar.gz")); },
         {}},
        {"BrokenFeed", true, [] { return std::string("<rss><channel>"); }, {}},
        {"DownloadsOff",
         false,
         [&] { return feedOf(publish(QStringLiteral("2.0"), "2.0.tar.gz")); },
         {"found 2.0", "dismissed"}},
        {"InformationOnly",
         true,
         [&] {
             return feedOf(releaseTool(
                 {"info-item", "--version", "3.0", "--link", "https://example.org/3.0"}));
         },
         {"found 3.0", "dismissed"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        driver.steps.clear();
        std::ofstream(served() + "/appcast.xml") << testCase.feed();
        // The restart comes after the feed is written, so the overdue check reads this case's
        // feed.
        restartWithScheduledChecks(testCase.downloads);
        waitForScheduledSession();
        if (driver.prompt)
            answer(driver.prompt, UpdateChoice::dismiss);
        EXPECT_EQ(driver.steps, testCase.steps);
        EXPECT_TRUE(updater->lastUpdateCheckDate().has_value());
        // No case here stages anything. With downloads on, only NothingNewer and BrokenFeed run,
        // and each ends without an update.
        EXPECT_EQ(staged->count(), 0);
        EXPECT_TRUE(onlyTheBundleIsInstalled());
    }
}

TEST_F(UpdateFlowTest, AutomaticDownloadIsStagedSilentlyAndInstalledAtQuit) {
    writeFeed(publish(QStringLiteral("1.5"), "1.5.tar.gz") +
              publish(QStringLiteral("2.0"), "2.0.tar.gz"));
    // Downloads are on, so the newest item, 2.0, is fetched and unpacked with no prompt.
    restartWithScheduledChecks(true);
    waitForScheduledSession();
    EXPECT_EQ(driver.steps, Steps{}) << "no window and no driver step";
    ASSERT_EQ(staged->count(), 1);
    // The signal's first argument is the version that was staged.
    EXPECT_EQ(staged->front().front().toString(), "2.0");
    EXPECT_EQ(stagedVersions(), std::vector<std::string>{"2.0"});
    EXPECT_EQ(installedVersion(), "1.0") << "nothing changes before the quit";

    // Running the quit installs the staged 2.0 and removes the old bundle.
    quitApplication();
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_TRUE(onlyTheBundleIsInstalled()) << "the old bundle is removed";
    EXPECT_EQ(driver.steps, Steps{});
    // A second install after the quit finds nothing staged and changes nothing.
    updater->installStagedUpdate();
    EXPECT_EQ(installedVersion(), "2.0") << "installed once";
}

TEST_F(UpdateFlowTest, RefusedAutomaticDownloadsLeaveNothingStaged) {
    // The same hostile and refused items, this time met by a silent session.
    for (const RefusedCase& testCase : refusedCases() + hostileCases()) {
        SCOPED_TRACE(testCase.name);
        writeFeed(testCase.item());
        restartWithScheduledChecks(true);
        waitForScheduledSession();
        // A silent session shows no failure. It just ends, and nothing is staged.
        EXPECT_EQ(driver.steps, Steps{}) << "errors are not shown";
        EXPECT_EQ(staged->count(), 0);
        EXPECT_TRUE(onlyTheBundleIsInstalled());
        updater->installStagedUpdate();
        EXPECT_EQ(installedVersion(), "1.0");
    }
}

TEST_F(UpdateFlowTest, OneUpdateAtMostIsStagedAndOnlyWhileWanted) {
    writeFeed(publish(QStringLiteral("2.0"), "2.0.tar.gz"));
    // With a one-second interval, scheduled sessions follow each other quickly enough to be waited
    // for in turn.
    restartWithScheduledChecks(true, std::chrono::seconds(1));
    waitForScheduledSession();
    ASSERT_EQ(stagedVersions(), std::vector<std::string>{"2.0"});
    // The next session finds the same 2.0 already staged and does not download it again.
    waitForScheduledSession();
    EXPECT_EQ(staged->count(), 1) << "the same version is not fetched again";
    EXPECT_EQ(stagedVersions(), std::vector<std::string>{"2.0"});

    // A newer version is published while sessions keep running; the next one stages 3.0 in place
    // of 2.0.
    writeFeed(publish(QStringLiteral("3.0"), "3.0.tar.gz"));
    waitForScheduledSession();
    EXPECT_EQ(staged->count(), 2);
    EXPECT_EQ(stagedVersions(), std::vector<std::string>{"3.0"}) << "the newer one replaces it";

    // Turning automatic downloads off discards the staged update within the call itself, since the
    // check follows immediately.
    updater->setAutomaticallyDownloadsUpdates(false);
    EXPECT_EQ(stagedVersions(), std::vector<std::string>{}) << "switched off: discarded";
    updater->setAutomaticallyDownloadsUpdates(true);
    waitForScheduledSession();
    ASSERT_EQ(stagedVersions(), std::vector<std::string>{"3.0"});
    // Turning automatic checks off discards it too, so the install below finds nothing.
    updater->setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(stagedVersions(), std::vector<std::string>{}) << "not allowed: discarded";
    updater->installStagedUpdate();
    EXPECT_EQ(installedVersion(), "1.0");
}

TEST_F(UpdateFlowTest, UsersCheckDiscardsTheStagedUpdateAndOffersWhatTheFeedHas) {
    writeFeed(publish(QStringLiteral("3.0"), "3.0.tar.gz"));
    restartWithScheduledChecks(true);
    waitForScheduledSession();
    ASSERT_EQ(stagedVersions(), std::vector<std::string>{"3.0"});
    updater->checkForUpdates();
    // The user's check discards the staged 3.0 within the call itself, then offers 3.0 through the
    // prompt.
    EXPECT_EQ(stagedVersions(), std::vector<std::string>{})
        << "the user's check offers the update as without automatic downloads";
    ASSERT_TRUE(QTest::qWaitFor([this] { return sessionPaused(); }, 10000)) << trace();
    EXPECT_EQ(driver.steps, (Steps{"checking", "found 3.0"}));
    answer(driver.prompt, UpdateChoice::dismiss);
    updater->installStagedUpdate();
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_TRUE(onlyTheBundleIsInstalled());
}

// What a feed or server without the signing key may still try: sizes and times it declares or
// takes, archives that unpack to much, links in the bundle, a bundle other than the announced one;
// and how scheduled work and downloads cut short end.

UpdateKit::UpdateLimits UpdateFlowTest::testLimits(std::chrono::seconds stallTimeout) {
    // The archive bound stays at its standard value. The unpacking bounds are lowered so that the
    // small test archives can exceed them.
    UpdateKit::UpdateLimits limits = UpdateKit::UpdateLimits::standard();
    limits.stallTimeout = stallTimeout;
    // 8 MiB of unpacked data, so the Bomb case's single 16 MiB file goes over it.
    limits.maximumUnpackedBytes = 8 * 1024 * 1024;
    limits.maximumEntries = 200;
    return limits;
}

// The feed item of one version, announcing another.
std::string announcing(std::string item, const std::string& published,
                       const std::string& announced) {
    const std::string tag = "<updatekit:version>";
    // Replaces the first version tag that holds published. For example, with 2.5 and 3.0 the tag
    // <updatekit:version>2.5 becomes <updatekit:version>3.0.
    return item.replace(item.find(tag + published), tag.size() + published.size(), tag + announced);
}

// The feed item with another declared length.
std::string declaringLength(std::string item, std::int64_t length) {
    // 8 is the length of length=" itself, so start is the first digit. Only the first length
    // attribute in the item is replaced.
    const auto start = item.find("length=\"") + 8;
    item.replace(start, item.find('"', start) - start, std::to_string(length));
    return item;
}

std::vector<RefusedCase> UpdateFlowTest::hostileCases() {
    // Writes count files named 0, 1, … under the folder, each holding bytes zero bytes.
    const auto filesIn = [](const std::string& folderPath, int count, std::size_t bytes) {
        fs::create_directories(folderPath);
        for (int file = 0; file < count; ++file)
            std::ofstream(folderPath + "/" + std::to_string(file), std::ios::binary)
                << std::string(bytes, '\0');
    };
    return {
        {"DeclaredOverTheBound",
         [this] {
             // 64 << 30 is 64 GiB, far above the archive bound, so the item is refused from its
             // declared length alone.
             return declaringLength(publish(QStringLiteral("2.0"), "2.0.tar.gz"),
                                    std::int64_t{64} << 30);
         },
         "larger than"},
        // Sixteen megabytes of zeros pack into a few kilobytes.
        {"Bomb",
         [=, this] {
             return publish(QStringLiteral("2.0"), "2.0.tar.gz", identifier,
                            [=](const std::string& app) {
                                // One 16 MiB file is twice the 8 MiB unpacked bound set in
                                // testLimits.
                                filesIn(app + "/Contents/Resources", 1, 16 * 1024 * 1024);
                            });
         },
         "unpacks to more than"},
        {"EntryFlood",
         [=, this] {
             return publish(
                 QStringLiteral("2.0"), "2.0.tar.gz", identifier,
                 [=](const std::string& app) { filesIn(app + "/Contents/Resources", 300, 1); });
         },
         "more than 200 entries"},
        {"BundleIsNotTheAnnouncedVersion",
         [this] { return announcing(publish(QStringLiteral("2.5"), "2.5.tar.gz"), "2.5", "3.0"); },
         "announced 3.0"},
        // Each link alone stays inside; followed one after the other they climb out.
        {"LinkChainClimbingOut",
         [this] {
             return publish(QStringLiteral("2.0"), "2.0.tar.gz", identifier,
                            [](const std::string& app) {
                                fs::create_directory_symlink(".", app + "/self");
                                // self points at the app folder, so self/self is still the app.
                                // Each .. then climbs one level, and up lands two levels above the
                                // bundle, even though the text self/self/../.. reduces to "." on
                                // paper.
                                fs::create_directory_symlink("self/self/../..", app + "/up");
                            });
         },
         "does not lead to a place inside"},
    };
}

TEST_F(UpdateFlowTest, OversizedArchivesAreNotDownloadedAtAll) {
    struct Case {
        const char* name;
        std::int64_t declared;
        std::int64_t bound;
        std::string message;
    };
    struct statvfs space {};
    ASSERT_EQ(::statvfs(folder.path().c_str(), &space), 0);
    // The free space available to this process is the number of available blocks times the block
    // size.
    const std::int64_t free = static_cast<std::int64_t>(space.f_bavail * space.f_frsize);
    const std::int64_t standardBound = testLimits().maximumArchiveBytes;
    // OverTheFreeSpace declares twice the free space plus 1 GiB, with a bound of 2^50, so only the
    // free space check can refuse it.
    const std::vector<Case> cases = {
        {"OverTheBound", standardBound + 1024 * 1024, standardBound, "larger than"},
        // Rounded to whole mebibytes both would read the same.
        {"OneByteOverTheBound", standardBound + 1, standardBound,
         "The update is " + QLocale().toString(standardBound + 1).toStdString() +
             " bytes, larger than the " + QLocale().toString(standardBound).toStdString() +
             " bytes this app accepts"},
        {"OverTheFreeSpace", 2 * free + (std::int64_t{1} << 30), std::int64_t{1} << 50,
         "free space"},
    };
    for (const Case& testCase : cases) {
        // Each case runs once with the user's check and once with a silent scheduled session.
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(testCase.name) + (silent ? " silently" : ""));
            writeFeed(
                declaringLength(publish(QStringLiteral("2.0"), "2.0.tar.gz"), testCase.declared));
            UpdateKit::UpdateLimits limits = testLimits();
            limits.maximumArchiveBytes = testCase.bound;
            driver.message.clear();
            if (silent) {
                restartWithScheduledChecks(true);
                // The limits are set after start. The scheduled check begins only once events are
                // processed, so it already uses them.
                updater->setLimits(limits);
                waitForScheduledSession();
                EXPECT_EQ(staged->count(), 0);
            } else {
                updater->setLimits(limits);
                check();
                answer(driver.prompt, UpdateChoice::install);
                EXPECT_NE(driver.message.find(testCase.message), std::string::npos)
                    << driver.message;
            }
            // The server's log shows no request for the archive, so the refusal came from the
            // declared length alone.
            EXPECT_FALSE(server.requested("/2.0.tar.gz")) << "nothing was downloaded";
            EXPECT_TRUE(onlyTheBundleIsInstalled());
        }
    }
}

TEST_F(UpdateFlowTest, DrippingServerEndsAtTheDeadline) {
    // Three bytes a second never look stalled.
    UpdateKit::UpdateLimits limits = testLimits(std::chrono::seconds(60));
    // One second for the feed and a one-second minimum for the archive, while the 60-second stall
    // limit never fires.
    limits.feedDeadline = std::chrono::seconds(1);
    limits.archiveDeadlineFloor = std::chrono::seconds(1);
    updater->setLimits(limits);
    for (const char* dripping : {"appcast.xml", "2.0.tar.gz"}) {
        SCOPED_TRACE(dripping);
        driver.steps.clear();
        writeFeed(publish(QStringLiteral("2.0"), "2.0.tar.gz"));
        // The empty marker file beside a served file makes the server drip that path.
        std::ofstream(served() + "/" + dripping + ".drip");
        check();
        if (driver.prompt)
            answer(driver.prompt, UpdateChoice::install);
        ASSERT_GE(driver.steps.size(), 2u);
        EXPECT_EQ(driver.steps[driver.steps.size() - 2], "failed") << trace();
        EXPECT_NE(driver.message.find("time limit"), std::string::npos) << driver.message;
        EXPECT_TRUE(onlyTheBundleIsInstalled());
        // The marker is removed so the next path in the loop is the only one that drips.
        fs::remove(served() + "/" + dripping + ".drip");
    }
}

TEST_F(UpdateFlowTest, OversizedFeedIsNamedAsSuch) {
    // One byte more than Appcast::maximumSize, made of spaces.
    std::ofstream(served() + "/appcast.xml", std::ios::binary)
        << std::string(UpdateKit::Appcast::maximumSize + 1, ' ');
    check();
    EXPECT_EQ(driver.steps, (Steps{"checking", "failed", "dismissed"}));
    EXPECT_NE(driver.message.find("The update feed is larger than 4 MiB"), std::string::npos)
        << driver.message;
}

// Without its backend module the app runs on; a check ends with the reason, before any request.
TEST_F(UpdateFlowTest, CheckWithoutTheBackendModuleEndsWithTheReason) {
    writeFeed(publish(QStringLiteral("2.0"), "2.0.tar.gz"));
    // Only the module file is removed. The bundle and its Info.plist stay.
    fs::remove(UpdateKit::UpdateBackendModule::path(bundle).toStdString());
    check();
    EXPECT_EQ(driver.steps, (Steps{"checking", "failed", "dismissed"}));
    EXPECT_NE(driver.message.find("A part of the app is missing or damaged"), std::string::npos)
        << driver.message;
    // The module is needed before the feed is requested, so the server saw no request.
    EXPECT_FALSE(server.requested("/appcast.xml"));
    EXPECT_TRUE(updater->canCheckForUpdates());
}

// A check or download nobody asked for can be cancelled like the user's (an agent's cancel).
TEST_F(UpdateFlowTest, ScheduledCheckAndSilentDownloadEndOnCancel) {
    for (const char* dripping : {"appcast.xml", "2.0.tar.gz"}) {
        SCOPED_TRACE(dripping);
        writeFeed(publish(QStringLiteral("2.0"), "2.0.tar.gz"));
        // The marker makes the feed or the archive drip, so the silent session is still running
        // when the cancel comes.
        std::ofstream(served() + "/" + dripping + ".drip");
        restartWithScheduledChecks(true);
        updater->setLimits(testLimits(std::chrono::seconds(60)));
        // Waits until a background session holds a cancel callback and the dripping path has been
        // requested, so the cancel lands during that transfer.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return driver.background && server.requested(std::string("/") + dripping); },
            10000));
        QSignalSpy canCheck(updater.get(), &Updater::canCheckForUpdatesChanged);
        std::exchange(driver.background, nullptr)();
        // The spy is attached after the session started, so the one change it sees is the updater
        // becoming free again.
        EXPECT_EQ(canCheck.count(), 1);
        EXPECT_TRUE(updater->canCheckForUpdates());
        EXPECT_EQ(driver.steps, Steps{});
        EXPECT_EQ(staged->count(), 0);
        EXPECT_TRUE(onlyTheBundleIsInstalled()) << "the partial download is gone";
        fs::remove(served() + "/" + dripping + ".drip");
    }
}

TEST_F(UpdateFlowTest, CancelWhileExtractingEndsTheSession) {
    writeFeed(publish(QStringLiteral("2.0"), "2.0.tar.gz"));
    // The recorder cancels the download session from inside its extracting step.
    driver.cancelWhenExtracting = true;
    check();
    answer(driver.prompt, UpdateChoice::install);
    // The cancel during extraction ends the session with dismissed, and no failed step comes
    // before it.
    EXPECT_EQ(driver.steps,
              (Steps{"checking", "found 2.0", "downloading", "extracting", "dismissed"}));
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_TRUE(onlyTheBundleIsInstalled());
    EXPECT_EQ(installedVersion(), "1.0");
}

// At the quit (or whenever the updater goes) a download still running stops and what it wrote
// goes with it, rather than waiting for the next start.
TEST_F(UpdateFlowTest, PartialDownloadIsRemovedWhenTheUpdaterGoes) {
    writeFeed(publish(QStringLiteral("2.0"), "2.0.tar.gz"));
    // The stall marker keeps the archive download open without sending data.
    std::ofstream(served() + "/2.0.tar.gz.stall");
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "asked for");
        // The server's request log is cleared, so the wait below sees only this round's request.
        server.forgetRequests();
        // The stalled download must still run when the updater goes.
        if (silent) {
            restartWithScheduledChecks(true);
            updater->setLimits(testLimits(std::chrono::seconds(60)));
        } else {
            updater->setLimits(testLimits(std::chrono::seconds(60)));
            check();
            std::exchange(driver.prompt, nullptr)(UpdateChoice::install);
        }
        // Once the archive has been requested, the download is under way and has created its
        // folder beside the bundle.
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.requested("/2.0.tar.gz"); }, 10000));
        EXPECT_FALSE(onlyTheBundleIsInstalled()) << "the download has its folder";
        // Destroying the updater stops the download and removes what it wrote.
        updater.reset();
        EXPECT_TRUE(onlyTheBundleIsInstalled());
    }
}

} // namespace
