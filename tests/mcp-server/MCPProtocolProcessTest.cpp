#include "FakeBundle.h"
#include "HelperPid.h"
#include "MCPMessages.h"
#include "MCPProcess.h"
#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The command-line helper of the fixture bundle: notes its query in the file "log" beside it and
// prints its arguments joined by "|"; for the query "block" it first leaves its process ID in the
// file "started" there and waits until the file "release" appears.
const std::string helperScript = R"(#!/bin/sh
echo "$3" >> "$(dirname "$0")/log"
if [ "$3" = block ]; then
    echo $$ > "$(dirname "$0")/started.tmp" && mv "$(dirname "$0")/started.tmp" "$(dirname "$0")/started"
    while [ ! -e "$(dirname "$0")/release" ]; do sleep 0.01; done
fi
printf '%s|' "$@"
)";

json search(const json& id, const std::string& query) {
    return mcpRequest(id, "tools/call",
                      {{"name", "cities_search"}, {"arguments", {{"query", query}}}});
}

struct ServerProcessTest : testing::Test {
    TemporaryFolder folder;
    FakeBundle bundle = FakeBundle::make(fs::path(folder.path()) / "Quorvel.app",
                                         FakeBundle::installedApp(helperScript));
    MCPProcess server{bundle.server().string(), {bundle.server().string()}};

    void release() { std::ofstream(bundle.path / "Contents/Helpers/release"); }
    // The queries of the helpers that ran, one a line, in the order they ran.
    std::string helperLog() const {
        std::ifstream log(bundle.path / "Contents/Helpers/log");
        return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    }
    // The process ID of the blocked helper, once it runs.
    std::string blockedHelper() const {
        return helperPidWhenWritten(bundle.path / "Contents/Helpers/started");
    }
};

TEST_F(ServerProcessTest, NegotiatesEveryVersion) {
    const std::pair<std::string, std::string> cases[] = {{"2024-11-05", "2024-11-05"},
                                                         {"2025-03-26", "2025-03-26"},
                                                         {"2025-06-18", "2025-06-18"},
                                                         {"2025-11-25", "2025-11-25"},
                                                         {"1999-01-01", "2025-11-25"}};
    for (const auto& [requested, answered] : cases) {
        MCPProcess process(bundle.server().string(), {bundle.server().string()});
        process.send(mcpInitialize(requested));
        const auto answer = process.readMessage();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)["result"]["protocolVersion"], answered);
        EXPECT_EQ((*answer)["result"]["capabilities"], (json{{"tools", {{"listChanged", false}}}}));
        EXPECT_EQ(process.finish(), 0);
    }
}

TEST_F(ServerProcessTest, AnswersEachLineInTurn) {
    struct Exchange {
        std::string line;
        json id;
        int code; // 0: a result
    };
    const Exchange exchanges[] = {
        {mcpInitialize("2025-11-25").dump(), 1, 0},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", nullptr, -1},
        {mcpRequest(2, "ping").dump(), 2, 0},
        {mcpRequest(3, "resources/list").dump(), 3, -32601},
        {R"({"jsonrpc":"2.0","id":4,"method":"ping")", nullptr, -32700},
        {R"({"jsonrpc":"2.0","id":5})", 5, -32600},
        {std::string(4 * 1024 * 1024 + 1, ' ') + "{}", nullptr, -32600},
        {mcpRequest(6, "ping").dump(), 6, 0},
        {mcpRequest(7, "tools/call", {{"name", "cities_nope"}}).dump(), 7, -32602},
        {mcpRequest(8, "tools/call", {{"name", "app_quit"}, {"arguments", {{"confirm", false}}}})
             .dump(),
         8, -32602},
    };
    for (const auto& exchange : exchanges) {
        server.send(exchange.line);
        if (exchange.code == -1) {
            continue;
        }
        const auto answer = server.readMessage();
        ASSERT_TRUE(answer.has_value()) << exchange.line.substr(0, 80);
        EXPECT_EQ((*answer)["id"], exchange.id) << exchange.line.substr(0, 80);
        if (exchange.code == 0) {
            EXPECT_TRUE(answer->contains("result")) << *answer;
        } else {
            EXPECT_EQ((*answer)["error"]["code"], exchange.code) << *answer;
        }
    }
    EXPECT_EQ(server.finish(), 0);
    EXPECT_TRUE(server.readRemaining().empty());
}

// A line just inside the size limit whose shape makes some parsers slow (a long list of empty
// objects) is read in one pass: its answer and the ping behind it come at once. The bound is
// generous; a parse in the square of the list's length takes a quarter of an hour here.
TEST_F(ServerProcessTest, ALongListOfEmptyObjectsDoesNotHoldUpTheLinesBehindIt) {
    std::string line = R"({"params":{"p":[{})";
    while (line.size() < 4 * 1024 * 1024 - 16) {
        line += ",{}";
    }
    line += "]}}";
    server.send(line);
    server.send(mcpRequest("behind", "ping"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto refused = server.readMessage(deadline);
    ASSERT_TRUE(refused.has_value()) << "no answer to the long line within a minute";
    EXPECT_EQ((*refused)["id"], nullptr);
    EXPECT_EQ((*refused)["error"]["code"], -32600);
    const auto ping = server.readMessage(deadline);
    ASSERT_TRUE(ping.has_value()) << "no answer to the ping within a minute";
    EXPECT_EQ((*ping)["id"], "behind");
    EXPECT_EQ((*ping)["result"], json::object());
    EXPECT_EQ(server.finish(), 0);
}

TEST_F(ServerProcessTest, CallRunsTheBundleHelperWithTheVector) {
    server.send(search(1, "--last"));
    const auto answer = server.readMessage();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["result"],
              (json{{"content", {{{"type", "text"}, {"text", "cities|search|--last|"}}}},
                    {"isError", false}}));
}

TEST_F(ServerProcessTest, CancelledCallGetsNoAnswer) {
    server.send(search(10, "block"));
    server.send(json{{"jsonrpc", "2.0"},
                     {"method", "notifications/cancelled"},
                     {"params", {{"requestId", 10}, {"reason", "user"}}}});
    server.send(mcpRequest(11, "ping"));
    const auto ping = server.readMessage();
    ASSERT_TRUE(ping.has_value());
    EXPECT_EQ((*ping)["id"], 11);
    release();
    EXPECT_EQ(server.finish(), 0);
    EXPECT_TRUE(server.readRemaining().empty());
}

// The call at work finishes; the ones waiting for their turn are answered at once without
// running, while it still works, so a client that has left does not keep the server busy.
TEST_F(ServerProcessTest, EndOfInputLetsTheCallAtWorkFinishAndDropsTheQueue) {
    server.send(search(20, "block"));
    ASSERT_FALSE(blockedHelper().empty());
    for (int id = 21; id <= 24; ++id) {
        server.send(search(id, "Lisbon"));
    }
    server.closeInput();
    for (int id = 21; id <= 24; ++id) {
        const auto answer = server.readMessage();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)["id"], id);
        EXPECT_EQ((*answer)["result"]["isError"], true) << *answer;
    }
    release();
    const auto last = server.readMessage();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ((*last)["id"], 20);
    EXPECT_EQ((*last)["result"]["content"][0]["text"], "cities|search|block|");
    EXPECT_EQ(server.finish(), 0);
    EXPECT_TRUE(server.readRemaining().empty());
    EXPECT_EQ(helperLog(), "block\n");
}

// Calls sent together run one after another in the order they arrived, and are answered in it.
// While they wait behind a call that does not end (as behind an app that does not answer), the
// server keeps reading: a ping is answered at once, and a cancelled call is taken out of the
// queue and never runs.
TEST_F(ServerProcessTest, CallsRunInArrivalOrderWhileTheServerKeepsReading) {
    server.send(search(1, "block"));
    ASSERT_FALSE(blockedHelper().empty());
    std::string expectedLog = "block\n";
    std::vector<json> expectedIds{1};
    for (int id = 2; id <= 40; ++id) {
        server.send(search(id, "q" + std::to_string(id)));
        if (id != 17) {
            expectedLog += "q" + std::to_string(id) + "\n";
            expectedIds.push_back(id);
        }
    }
    server.send(mcpRequest("ping", "ping"));
    const auto ping = server.readMessage();
    ASSERT_TRUE(ping.has_value());
    EXPECT_EQ((*ping)["id"], "ping");
    server.send(json{{"jsonrpc", "2.0"},
                     {"method", "notifications/cancelled"},
                     {"params", {{"requestId", 17}}}});
    server.send(mcpRequest("ping2", "ping"));
    ASSERT_TRUE(server.readMessage().has_value());
    release();
    std::vector<json> ids;
    for (std::size_t count = 0; count < expectedIds.size(); ++count) {
        const auto answer = server.readMessage();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)["result"]["isError"], false) << *answer;
        ids.push_back((*answer)["id"]);
    }
    EXPECT_EQ(ids, expectedIds);
    EXPECT_EQ(server.finish(), 0);
    EXPECT_TRUE(server.readRemaining().empty());
    EXPECT_EQ(helperLog(), expectedLog);
}

TEST_F(ServerProcessTest, CancelledCallEndsItsHelper) {
    server.send(search(30, "block"));
    const auto helper = blockedHelper();
    ASSERT_FALSE(helper.empty());
    server.send(json{{"jsonrpc", "2.0"},
                     {"method", "notifications/cancelled"},
                     {"params", {{"requestId", 30}}}});
    server.send(search(31, "Lisbon"));
    const auto next = server.readMessage();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ((*next)["id"], 31);
    EXPECT_TRUE(processGone(helper));
    EXPECT_EQ(server.finish(), 0);
}

// Terminated while a call runs, the server ends the helper and removes the call's folder first.
TEST_F(ServerProcessTest, TerminationEndsTheHelperAndRemovesItsFolder) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path temporary = fs::path(folder.path()) / ("tmp" + std::to_string(signal));
        fs::create_directories(temporary);
        fs::remove(bundle.path / "Contents/Helpers/started");
        const ScopedEnv tmpdir("TMPDIR", temporary.string());
        MCPProcess terminated{bundle.server().string(), {bundle.server().string()}};
        terminated.send(search(40, "block"));
        const auto helper = blockedHelper();
        ASSERT_FALSE(helper.empty());
        ::kill(terminated.pid(), signal);
        EXPECT_EQ(terminated.finish(), 128 + signal);
        EXPECT_TRUE(processGone(helper));
        EXPECT_TRUE(fs::is_empty(temporary));
    }
}

} // namespace
