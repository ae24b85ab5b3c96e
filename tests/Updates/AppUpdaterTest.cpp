#include "Updates/AppUpdater.h"

#include "../UpdateKit/TestBundle.h"
#include "Platform/DefaultsFile.h"
#include "TemporaryFolder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace {

using Words = std::vector<std::string>;

const std::string noFeedStatus =
    R"({"can-cancel":false,"can-check":false,"can-dismiss":false,"can-install":false,)"
    R"("message":"Updates are unavailable: No update feed is configured for this app.",)"
    R"("phase":"idle","version":""})";

AgentResponse failure(const std::string& message) {
    return {false, R"({"error":")" + message + R"("})"};
}

class AppUpdaterTest : public ::testing::Test {
protected:
    std::unique_ptr<AppUpdater> makeUpdater(const PlistValue::Dictionary& info) {
        return std::make_unique<AppUpdater>(defaults, TestBundle::make(folder.path(), info));
    }

    TemporaryFolder folder;
    DefaultsFile defaults{QString::fromStdString(folder.file("domain.plist"))};
};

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
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        const auto answer = updater->executeAgentUpdateCommand(testCase.arguments);
        ASSERT_EQ(answer.has_value(), testCase.answer.has_value());
        if (answer) {
            EXPECT_EQ(*answer, *testCase.answer);
        }
    }
}

TEST_F(AppUpdaterTest, CheckWithAFeedOpensTheCheckAndReportsItsOutcome) {
    const auto updater = makeUpdater(TestBundle::feedEntries());
    EXPECT_FALSE(updater->startupError().has_value());
    ASSERT_TRUE(updater->canCheckForUpdates());
    const auto answer = updater->executeAgentUpdateCommand({"updates", "check"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer,
              (AgentResponse{true, R"({"can-cancel":false,"can-check":true,"can-dismiss":false,)"
                                   R"("can-install":false,)"
                                   R"("message":"This version cannot read the update feed yet.",)"
                                   R"("opened":"update-check","phase":"failed","version":""})"}));
}

TEST_F(AppUpdaterTest, SwitchesFollowTheUpdater) {
    const auto updater = makeUpdater({});
    QSignalSpy checksChanged(updater.get(), &AppUpdater::automaticallyChecksForUpdatesChanged);
    QSignalSpy allowsChanged(updater.get(), &AppUpdater::allowsAutomaticUpdatesChanged);
    updater->setAutomaticallyChecksForUpdates(true);
    updater->setAutomaticallyDownloadsUpdates(true);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    EXPECT_TRUE(updater->allowsAutomaticUpdates());
    EXPECT_TRUE(updater->automaticallyDownloadsUpdates());
    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(checksChanged.count(), 1);
    EXPECT_EQ(allowsChanged.count(), 1);

    const auto next = makeUpdater({});
    EXPECT_TRUE(next->automaticallyChecksForUpdates()) << "the switches live in the domain";
    EXPECT_TRUE(next->automaticallyDownloadsUpdates());
}

} // namespace
