/*
 * Tests AppUpdater through its agent command interface, its update windows and its stored
 * switches. The base fixture builds an updater over a test bundle in a temporary folder. It keeps
 * settings in a DefaultsFile in that folder and uses an AgentUpdateDriver tied to a
 * RecordingWorkspace. The feed fixture adds a local UpdateServer, a generated signing key and an
 * installed 1.0 bundle that points at the server's appcast. offer() publishes a signed archive and
 * feed for one version. Tests then issue commands or click buttons and wait on agentStatus()
 * phases with QTest::qWaitFor, so the event loop can run the asynchronous check, download and
 * install.
 */
#include "Updates/AppUpdater.h"

#include "Platform/BundleInfo.h"
#include "Platform/DefaultsFile.h"
#include "RecordingWorkspace.h"
#include "ReleaseTool.h"
#include "TemporaryFolder.h"
#include "TestArchive.h"
#include "TestBundle.h"
#include "UpdateServer.h"
#include "support/updates/AgentUpdateDriver.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The exact answer expected from "updates status" when the bundle has no feed. It is compared as
// text, so key order and spacing must match what the updater emits.
const std::string noFeedStatus =
    R"({"can-cancel":false,"can-check":false,"can-dismiss":false,"can-install":false,)"
    R"("message":"Updates are unavailable: No update feed is configured for this app.",)"
    R"("phase":"idle","version":""})";

// Builds a refused response whose output is a JSON object with an "error" key. The message is
// spliced in without escaping, so only messages without quotes or backslashes give valid JSON.
AgentResponse failure(const std::string& message) {
    return {false, R"({"error":")" + message + R"("})"};
}

// Members are built in declaration order, and defaults uses folder.file(), so folder must stay
// declared before defaults.
class AppUpdaterTest : public ::testing::Test {
protected:
    // Makes a bundle in the temporary folder from the given Info entries. An empty dictionary
    // gives a bundle with no feed.
    std::unique_ptr<AppUpdater> makeUpdater(const PlistValue::Dictionary& info) {
        return updaterOver(TestBundle::make(folder.path(), info));
    }
    // The same bundle path feeds both the updater, through TestBundle::withBackend, and the
    // driver, which also records into the fixture's workspace.
    std::unique_ptr<AppUpdater> updaterOver(const QString& bundle) {
        return std::make_unique<AppUpdater>(defaults, TestBundle::withBackend(bundle),
                                            std::make_unique<AgentUpdateDriver>(bundle, workspace));
    }

    TemporaryFolder folder;
    DefaultsFile defaults{QString::fromStdString(folder.file("domain.plist"))};
    RecordingWorkspace workspace;
};

// With no feed key in Info, startupError is set, checking is off and agentStatus reports an idle
// phase with every capability false and the error as its message.
TEST_F(AppUpdaterTest, WithoutAFeedTheUpdaterReportsWhyItCannotStart) {
    const auto updater = makeUpdater({});
    EXPECT_EQ(
        updater->startupError(),
        QStringLiteral("Updates are unavailable: No update feed is configured for this app."));
    EXPECT_FALSE(updater->canCheckForUpdates());
    EXPECT_EQ(updater->agentStatus(),
              (nlohmann::json{{"phase", "idle"},
                              {"version", ""},
                              {"message", updater->startupError()->toStdString()},
                              {"can-install", false},
                              {"can-cancel", false},
                              {"can-dismiss", false},
                              {"can-check", false}}));
}

// Pairs command words with the expected answer. std::nullopt means the updater does not claim the
// words. Verbs must be lowercase and have exact arity: a missing version or an extra "now" is not
// claimed. With no feed, check is refused as busy, and install with any version, even an empty
// one, finds no match.
TEST_F(AppUpdaterTest, UpdateCommandsAnswerOrPassTheVectorOn) {
    struct Case {
        Words arguments;
        std::optional<AgentResponse> answer;
    };
    const auto busy = failure("Updater is busy or unavailable. Run updates status.");
    const auto noMatch = failure(
        "No installable update matches that version. Run updates check, then updates status.");
    const std::vector<Case> cases = {
        {{"updates", "status"}, AgentResponse{true, noFeedStatus}},
        {{"updates", "check"}, busy},
        {{"app", "check-updates"}, busy},
        {{"updates", "install", "2.0"}, noMatch},
        {{"app", "update", "2.0"}, noMatch},
        {{"updates", "install", ""}, noMatch},
        {{"updates", "dismiss"}, failure("No update result dialog is open.")},
        {{"updates", "cancel"}, failure("No cancellable update is in progress.")},
        {{"updates", "install"}, std::nullopt},
        {{"app", "update"}, std::nullopt},
        {{"updates", "status", "now"}, std::nullopt},
        {{"updates", "check", "now"}, std::nullopt},
        {{"app", "check-updates", "now"}, std::nullopt},
        {{"updates", "install", "2.0", "now"}, std::nullopt},
        {{"Updates", "status"}, std::nullopt},
        {{"updates", "Status"}, std::nullopt},
        {{"updates", "restart"}, std::nullopt},
        {{"updates"}, std::nullopt},
        {{"status"}, std::nullopt},
        {{}, std::nullopt},
    };
    const auto updater = makeUpdater({});
    for (const auto& testCase : cases) {
        // Prints the words of the current case, so a failure names the case that caused it.
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        const auto answer = updater->executeAgentUpdateCommand(testCase.arguments);
        // ASSERT rather than EXPECT: the loop must stop here, because dereferencing an empty
        // expected answer below would be undefined.
        ASSERT_EQ(answer.has_value(), testCase.answer.has_value());
        if (answer) {
            EXPECT_EQ(*answer, *testCase.answer);
        }
    }
}

// An app bundle "1.0" with a feed on 127.0.0.1; versions are packed and signed by quorvel-release.
class AppUpdaterFeedTest : public AppUpdaterTest {
protected:
    // The key is generated before the bundle is made, and the bundle before the updater. The first
    // line of the tool's output is taken as the public key and stored in Info beside the server's
    // appcast URL.
    void SetUp() override {
        publicKey = firstLine(releaseTool({"generate-keys", folder.file("private.key")}));
        std::filesystem::create_directories(folder.file("installed"));
        bundle = TestBundle::makeApp(
            folder.file("installed"), QStringLiteral("dev.example.test"), QStringLiteral("1.0"),
            {{QStringLiteral("UKFeedURL"),
              PlistValue::string(QString::fromStdString(server.url("appcast.xml")))},
             {QStringLiteral("UKPublicEDKey"),
              PlistValue::string(QString::fromStdString(publicKey))}});
        updater = updaterOver(bundle);
    }

    // Builds a Test.app at the given version and tars it into served/. The release tool then signs
    // an item whose URL points at the server and wraps it in a feed. The feed overwrites
    // served/appcast.xml, so only the latest offer is visible. Offering 1.0, the installed
    // version, gives no update.
    void offer(const QString& version) {
        const std::string build = folder.file("build-" + version.toStdString());
        std::filesystem::create_directories(build);
        TestBundle::makeApp(build, QStringLiteral("dev.example.test"), version);
        const std::string archive = folder.file("served/" + version.toStdString() + ".tar.gz");
        TestArchive::writeTree(archive, build + "/Test.app");
        std::ofstream(folder.file("item.xml")) << releaseTool(
            {"item", folder.file("private.key"), archive, "--version", version.toStdString(),
             "--url", server.url(version.toStdString() + ".tar.gz")});
        const std::string feed = releaseTool({"feed", "Test", folder.file("item.xml")});
        std::ofstream(folder.file("served/appcast.xml")) << feed;
    }
    // Both an unclaimed command (nullopt) and ok == false collapse to {"refused": true}, so tests
    // can compare refusals without their error text.
    nlohmann::json answer(const Words& words) {
        const auto response = updater->executeAgentUpdateCommand(words);
        return response && response->ok ? nlohmann::json::parse(response->output)
                                        : nlohmann::json{{"refused", true}};
    }
    // Polls the phase for up to 10 s while processing events. It returns false on timeout, so
    // callers ASSERT on it.
    bool reach(const char* phase) {
        return QTest::qWaitFor([&] { return updater->agentStatus()["phase"] == phase; }, 10000);
    }
    // Searches every top-level window for a child with this object name. A button counts only if
    // its window is visible and the button is enabled; otherwise the result is nullptr.
    static QPushButton* enabledButton(const char* name) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (QPushButton* button : window->findChildren<QPushButton*>(QLatin1String(name))) {
                if (window->isVisible() && button->isEnabled())
                    return button;
            }
        }
        return nullptr;
    }

    // The base class, and with it folder, is built before this member. The lambda creates served/
    // before the server starts on it.
    UpdateServer server{[this] {
        std::filesystem::create_directories(folder.file("served"));
        return folder.file("served");
    }()};
    std::string publicKey;
    QString bundle;
    std::unique_ptr<AppUpdater> updater;
};

TEST_F(AppUpdaterFeedTest, CheckWithAFeedOpensTheCheckAndReportsItsOutcome) {
    // Offering the installed version makes the check end in the no-update phase.
    offer(QStringLiteral("1.0"));
    ASSERT_TRUE(updater->canCheckForUpdates());
    const auto opened = answer({"updates", "check"});
    EXPECT_EQ(opened["opened"], "update-check");
    EXPECT_EQ(opened["phase"], "checking");
    EXPECT_EQ(opened["can-check"], false);
    EXPECT_EQ(opened["can-cancel"], true);
    // A second check while the first is running is refused.
    EXPECT_EQ(answer({"updates", "check"}), (nlohmann::json{{"refused", true}})) << "busy";

    // The alert's modal loop runs until the agent's dismiss, served from inside it.
    nlohmann::json whileOpen, dismissed;
    // The result alert runs a modal loop, so the dismiss must come from a timer firing inside it.
    // The guard sends it once, and only after can-dismiss turns true.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (updater->agentStatus()["can-dismiss"] != true || !dismissed.is_null())
            return;
        whileOpen = updater->agentStatus();
        dismissed = answer({"updates", "dismiss"});
    });
    poll.start(20);
    // Checking becomes possible again only once the alert has closed, which ends the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->canCheckForUpdates(); }, 10000));
    EXPECT_EQ(whileOpen["phase"], "no-update");
    EXPECT_FALSE(whileOpen["message"].get<std::string>().empty());
    EXPECT_EQ(dismissed["phase"], "no-update");
    EXPECT_EQ(updater->agentStatus()["can-dismiss"], false);
    // A finished check records when it ran, even with no update found.
    EXPECT_TRUE(updater->lastUpdateCheckDate().has_value());
}

// Ends in a real install: the bundle folder is exchanged and a waiting child would start the new
// version's program once this test process ends; that program lies in the removed test folder,
// so the child only ends.
TEST_F(AppUpdaterFeedTest, AgentPressesTheReadyWindowsButtonAfterTheUserChoseToInstall) {
    // 2.0 is newer than the installed 1.0, so the check reaches "available" and shows an install
    // button.
    offer(QStringLiteral("2.0"));
    updater->checkForUpdates();
    ASSERT_TRUE(reach("available"));
    ASSERT_NE(enabledButton("updatekit-install"), nullptr);
    // The user's click starts the download at once, which the next line checks without waiting.
    enabledButton("updatekit-install")->click();
    EXPECT_EQ(updater->agentStatus()["phase"], "downloading");
    ASSERT_TRUE(reach("ready"));
    EXPECT_EQ(updater->agentStatus()["can-install"], true);
    // While an update is ready, installing a version other than the one downloaded is refused.
    EXPECT_EQ(answer({"updates", "install", "2.1"}), (nlohmann::json{{"refused", true}}));

    // The agent's install is accepted while the phase is still "ready". The button press follows
    // after a pause, and the next wait sees "installing".
    const auto accepted = answer({"updates", "install", "2.0"});
    EXPECT_EQ(accepted["accepted"], true);
    EXPECT_EQ(accepted["phase"], "ready") << "the button is pressed after the pause";
    ASSERT_TRUE(reach("installing"));
    // Reading Info again shows the exchanged bundle folder now holds 2.0.
    EXPECT_EQ(BundleInfo::read(bundle).version(), "2.0");
}

TEST_F(AppUpdaterTest, SwitchesFollowTheUpdater) {
    const auto updater = makeUpdater({});
    // The spies count change signals across the setter calls below.
    QSignalSpy checksChanged(updater.get(), &AppUpdater::automaticallyChecksForUpdatesChanged);
    QSignalSpy allowsChanged(updater.get(), &AppUpdater::allowsAutomaticUpdatesChanged);
    updater->setAutomaticallyChecksForUpdates(true);
    updater->setAutomaticallyDownloadsUpdates(true);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    EXPECT_TRUE(updater->allowsAutomaticUpdates());
    EXPECT_TRUE(updater->automaticallyDownloadsUpdates());
    // Setting a value that is already set emits nothing, so each spy counts one signal in all.
    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(checksChanged.count(), 1);
    EXPECT_EQ(allowsChanged.count(), 1);

    // A fresh updater over the same DefaultsFile reads both switches back.
    const auto next = makeUpdater({});
    EXPECT_TRUE(next->automaticallyChecksForUpdates()) << "the switches live in the domain";
    EXPECT_TRUE(next->automaticallyDownloadsUpdates());
}

} // namespace
