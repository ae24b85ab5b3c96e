#include "AgentShared/AgentConnection.h"
#include "AgentShared/AgentResponse.h"
#include "AppProcess.h"
#include "HelperProcess.h"
#include "MCPMessages.h"
#include "MCPProcess.h"
#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

using nlohmann::json;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The running app from the bundle driven by the real `quorvel` helper, both in an environment of
// the test's own.
class ChannelEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, value] : environment) {
            helper.environment.push_back(name + "=" + value);
        }
        helper.environment.push_back("DBUS_SESSION_BUS_ADDRESS");
        helper.environment.push_back("DISPLAY");
        helper.environment.push_back("WAYLAND_DISPLAY");
    }

    std::unique_ptr<AppProcess> startApp() {
        const std::string name = "app" + std::to_string(++launches);
        auto app =
            std::make_unique<AppProcess>(environment, std::vector<std::string>{}, root.file(name));
        const auto record = channel() / "connection.json";
        const auto previous = readFile(record);
        EXPECT_TRUE(eventually([&] {
            const auto text = readFile(record);
            return !text.empty() && text != previous && quorvel({"status"}).status == 0;
        })) << readFile(root.file(name + ".stderr"));
        return app;
    }

    HelperRun quorvel(const std::vector<std::string>& arguments) const {
        return helper.run(arguments);
    }

    // Runs a command that must succeed and returns its JSON answer.
    json ok(const std::vector<std::string>& arguments) const {
        const HelperRun run = quorvel(arguments);
        EXPECT_EQ(run.status, 0) << arguments[0] << ": " << run.standardError;
        EXPECT_EQ(run.standardError, "");
        return json::parse(run.standardOutput, nullptr, false);
    }

    std::filesystem::path channel() const {
        return std::filesystem::path(root.file("runtime")) / "T3QXN7WD2V.dev.tessom.quorvel.agent" /
               "AgentControl";
    }

    // The request files in the channel, published or taken.
    std::vector<std::string> requests() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(channel())) {
            if (entry.path().extension() == ".request") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    TemporaryFolder root;
    AppProcess::Environment environment = AppProcess::isolatedEnvironment(root.path());
    HelperProcess helper;
    int launches = 0;
};

TEST_F(ChannelEndToEndTest, EveryCommandGroupReachesTheApp) {
    // The app reports on its standard output when its settings window is shown.
    environment["QUORVEL_TRACE_STARTUP"] = "1";
    auto app = startApp();

    const json status = ok({"status"});
    EXPECT_TRUE(status.is_object()) << status.dump();

    const json tokyo = ok({"cities", "add", "Asia/Tokyo", "--pinned"});
    EXPECT_EQ(tokyo["timeZone"], "Asia/Tokyo");
    EXPECT_EQ(tokyo["pinned"], true);
    const std::string tokyoID = tokyo["id"];
    const json london = ok({"cities", "add", "Europe/London", "--nickname", "Home"});
    const std::string londonID = london["id"];

    const json list = ok({"cities", "list"});
    ASSERT_EQ(list.size(), 3u) << list.dump();
    EXPECT_EQ(list[0]["timeZone"], "Europe/Oslo") << "the seeded city comes first";
    EXPECT_EQ(list[1]["id"], tokyoID);

    EXPECT_EQ(ok({"cities", "search", "tokyo"}),
              json::parse(R"([{"city":"Tokyo","timeZone":"Asia/Tokyo"}])"));

    ok({"cities", "rename", tokyoID, "Office"});
    ok({"cities", "pin", londonID, "true"});
    ok({"cities", "move", londonID, "--before", tokyoID});
    const json moved = ok({"cities", "list"});
    EXPECT_EQ(moved[1]["name"], "Home");
    EXPECT_EQ(moved[2]["name"], "Office");
    ok({"cities", "remove", tokyoID});
    EXPECT_EQ(ok({"cities", "list"}).size(), 2u);

    EXPECT_EQ(ok({"settings", "get"}).size(), 12u);
    EXPECT_EQ(ok({"settings", "set", "time-format", "labelTime12"})["time-format"], "labelTime12");
    const auto settingsShown = [&] {
        return readFile(root.file("app1.stdout")).find("settings-shown") != std::string::npos;
    };
    EXPECT_FALSE(settingsShown());
    EXPECT_EQ(ok({"app", "settings", "Menu bar"})["tab"], "Menu bar");
    EXPECT_TRUE(eventually(settingsShown)) << "the command did not bring the settings window";

    const HelperRun refused = quorvel({"cities", "add", "Mars/Base"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.standardOutput, "");
    EXPECT_EQ(refused.standardError, "Use an exact IANA time zone from cities search.\n");
    EXPECT_TRUE(app->running());
}

TEST_F(ChannelEndToEndTest, QuitAnswersFirstThenEnds) {
    auto app = startApp();
    const HelperRun run = quorvel({"app", "quit"});
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(10)), 0);
    const HelperRun after = quorvel({"status"});
    EXPECT_NE(after.status, 0);
    EXPECT_NE(after.standardError, "");
}

// A launch right after `app quit` has been answered is not handed to the app that is about to end
// (it would be lost with it): it waits for that app to end and then runs as the app.
TEST_F(ChannelEndToEndTest, ALaunchRightAfterQuitRunsOnceTheQuittingAppHasEnded) {
    auto quitting = startApp();
    EXPECT_EQ(quorvel({"app", "quit"}).status, 0);
    auto next = startApp();
    EXPECT_EQ(quitting->waitForExit(std::chrono::seconds(10)), 0);
    EXPECT_TRUE(next->running());
}

// A command sent to an app that stops answering and then ends (paused, then killed, as a crash
// or an update's relaunch ends it) ends with the app: the helper follows the app's process.
TEST_F(ChannelEndToEndTest, CommandToAnAppThatEndsBeforeAnsweringEndsWithIt) {
    auto app = startApp();
    app->signal(SIGSTOP);
    auto started = helper.start({"cities", "add", "Asia/Tokyo"});
    ASSERT_TRUE(eventually([&] { return !requests().empty(); }));
    app->signal(SIGKILL);
    const HelperRun run = started.wait();
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.standardError,
              "Quorvel quit before answering. Run status to see whether it is running again.\n");
    EXPECT_TRUE(requests().empty());
}

json addCity(int id) {
    return mcpRequest(
        id, "tools/call",
        {{"name", "cities_add"},
         {"arguments", {{"time_zone", "Asia/Tokyo"}, {"nickname", "n" + std::to_string(id)}}}});
}

// quorvel-mcp in front of the real app while the app is paused (SIGSTOP) and calls queue up: the
// server keeps reading, so a ping is answered and a cancellation reaches its call, whether it
// waits in the server's queue or its helper has already published the request. Once the app runs
// again, the other calls run in the order they were sent, the cancelled ones never, and nothing is
// left in the channel.
TEST_F(ChannelEndToEndTest, CallsBehindAPausedAppRunInOrderAndCancelledOnesNever) {
    auto app = startApp();
    const ScopedEnv runtime("XDG_RUNTIME_DIR", root.file("runtime"));
    const std::string serverPath = QUORVEL_BUNDLE_DIR "/Contents/Helpers/quorvel-mcp";
    MCPProcess server(serverPath, {serverPath});
    server.send(mcpInitialize("2025-11-25", 0));
    ASSERT_TRUE(server.readMessage().has_value());
    app->signal(SIGSTOP);
    for (int id = 1; id <= 10; ++id) {
        server.send(addCity(id));
    }
    ASSERT_TRUE(eventually([&] { return requests().size() == 1; }));
    const std::string firstRequest = requests().front();
    server.send(mcpRequest("ping", "ping"));
    const auto ping = server.readMessage();
    ASSERT_TRUE(ping.has_value());
    EXPECT_EQ((*ping)["id"], "ping");
    for (const int cancelled : {1, 5}) {
        server.send(json{{"jsonrpc", "2.0"},
                         {"method", "notifications/cancelled"},
                         {"params", {{"requestId", cancelled}}}});
    }
    // The first call's helper withdraws its request before the app can take it.
    ASSERT_TRUE(eventually([&] {
        const auto now = requests();
        return std::find(now.begin(), now.end(), firstRequest) == now.end();
    }));
    app->signal(SIGCONT);
    const std::vector<int> expected{2, 3, 4, 6, 7, 8, 9, 10};
    for (const int id : expected) {
        const auto answer = server.readMessage();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)["id"], id);
        EXPECT_EQ((*answer)["result"]["isError"], false) << *answer;
    }
    EXPECT_EQ(server.finish(), 0);
    std::vector<std::string> nicknames;
    for (const auto& city : ok({"cities", "list"})) {
        if (city["nickname"].is_string()) {
            nicknames.push_back(city["nickname"]);
        }
    }
    EXPECT_EQ(nicknames,
              (std::vector<std::string>{"n2", "n3", "n4", "n6", "n7", "n8", "n9", "n10"}));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(channel())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"connection.json"});
}

TEST_F(ChannelEndToEndTest, WithoutAppTheHelperSaysSo) {
    const HelperRun run = quorvel({"status"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 1) << "not a failure the app answered";
    EXPECT_NE(run.standardError, "");
}

TEST_F(ChannelEndToEndTest, ARequestWithTheTokenOfAnEarlierLaunchIsRefused) {
    auto first = startApp();
    const auto old = AgentConnection::decode(readFile(channel() / "connection.json"));
    ASSERT_TRUE(old);
    first->stop();
    auto second = startApp();

    // A client that read the record before the restart still holds the old token.
    const std::string name = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";
    {
        std::ofstream request(channel() / (name + ".tmp"));
        request << json{{"token", old->token}, {"arguments", {"status"}}}.dump();
    }
    std::filesystem::rename(channel() / (name + ".tmp"), channel() / (name + ".request"));
    const auto responsePath = channel() / (name + ".response");
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(responsePath); }));
    const auto response = AgentResponse::decode(readFile(responsePath));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(json::parse(response->output)["error"],
              "Connection expired. Reconnect to the running app.");
    EXPECT_EQ(ok({"status"}).is_object(), true) << "the helper reads the new record";
}

TEST_F(ChannelEndToEndTest, AnUnreadableSavedListIsRecoveredByCommand) {
    // A saved list that is text rather than a property list puts the store into recovery.
    const auto folder = std::filesystem::path(root.file("config")) / "quorvel";
    std::filesystem::create_directories(folder);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>quorvel.zones</key><string>not a list</string></dict></plist>";
    std::ofstream(folder / "dev.tessom.quorvel.plist") << xml;

    auto app = startApp();
    const HelperRun blocked = quorvel({"cities", "add", "Asia/Tokyo"});
    EXPECT_EQ(blocked.standardError,
              "Saved city data needs recovery in Settings; no changes made.\n");
    ok({"cities", "recover", "--confirm"});
    ok({"cities", "add", "Asia/Tokyo"});
    EXPECT_EQ(ok({"cities", "list"}).size(), 1u);
}
