/*
 * Drives an MCPServer end to end over a stdio transport built on real file descriptors. Each test
 * writes newline-separated JSON-RPC input into a temporary file, serves it until end of input, and
 * parses each output line as one answer. The serve helper fixes the order of steps: transport and
 * server live in an inner scope, so both are destroyed before the descriptors are closed and the
 * output file is read back. The tests cover version negotiation, batch handling per protocol
 * revision, the initialize result, notifications getting no answer, the transport's line size
 * limit, and end of input waiting for handlers still running.
 */
#include "mcp-server/MCPServer.h"

#include "MCPMessages.h"
#include "TemporaryFolder.h"
#include "mcp-server/MCPStdioTransport.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

// Shared by every server the helper builds. InitializeStatesIdentityAndCapabilities expects the
// first two fields as serverInfo name and version, and the third as instructions.
const MCPServerIdentity identity{"Clockwork", "3.2.1", "Be kind."};
const json capabilities = {{"tools", {{"listChanged", false}}}};

// Serves `input` from a real file into a real file and returns the answers, parsed.
std::vector<json> serve(const std::string& input,
                        const std::function<void(MCPServer&)>& configure = {}) {
    TemporaryFolder folder;
    std::ofstream(folder.file("in"), std::ios::binary) << input;
    const int in = ::open(folder.file("in").c_str(), O_RDONLY | O_CLOEXEC);
    // The output file is opened without O_TRUNC, so the answers read back are only this call's if
    // no out file exists beforehand.
    const int out = ::open(folder.file("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    {
        // The inner scope destroys the server, then the transport (reverse declaration order),
        // before either descriptor is closed, so nothing can still write to out while it is read.
        MCPStdioTransport transport(in, out);
        MCPServer server(identity, capabilities, transport);
        if (configure) {
            // Lets a test register handlers, such as tools/list, before serving starts.
            configure(server);
        }
        // Returns when input is exhausted. EndOfInputWaitsForRequestsUnderWay relies on it also
        // waiting for requests still being handled.
        server.serve();
    }
    ::close(in);
    ::close(out);
    std::ifstream answers(folder.file("out"));
    std::vector<json> messages;
    // Each answer must be exactly one line of JSON; json::parse throws on a partial or merged
    // line, which fails the test.
    for (std::string line; std::getline(answers, line);) {
        messages.push_back(json::parse(line));
    }
    return messages;
}

// Makes the initialize request from mcpInitialize a single newline-terminated line. The version is
// json so that tests can also pass null or a number.
std::string initializeLine(const json& version) {
    return mcpInitialize(version).dump() + "\n";
}

TEST(MCPServerTest, NegotiatesTheProtocolVersion) {
    // A known revision is echoed back. An unknown one, whether later (2099-01-01) or earlier
    // (2024-10-07) than every known one, is answered with the latest, 2025-11-25.
    const std::pair<std::string, std::string> cases[] = {
        {"2024-11-05", "2024-11-05"}, {"2025-03-26", "2025-03-26"}, {"2025-06-18", "2025-06-18"},
        {"2025-11-25", "2025-11-25"}, {"2099-01-01", "2025-11-25"}, {"2024-10-07", "2025-11-25"},
    };
    for (const auto& [requested, answered] : cases) {
        // Each case gets its own server, so every negotiation starts fresh.
        const auto answers = serve(initializeLine(requested));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]["result"]["protocolVersion"], answered) << requested;
    }
}

// Only 2025-03-26 has JSON-RPC batches, and requires servers to take them: a batch gets one array
// of the answers, a notification in it none, and a batch of notifications nothing at all.
TEST(MCPServerTest, BatchesAreTakenInSessionsOfTheRevisionThatHasThem) {
    // Two requests, a notification and a bare 5. The expected array answers ids 2 and 3, adds a
    // null-id Invalid Request for the 5, and has nothing for the notification.
    const std::string batch = R"([{"jsonrpc":"2.0","id":2,"method":"ping"},)"
                              R"({"jsonrpc":"2.0","method":"notifications/initialized"},)"
                              R"({"jsonrpc":"2.0","id":3,"method":"resources/list"},5])"
                              "\n";
    const std::string notificationsOnly =
        R"([{"jsonrpc":"2.0","method":"notifications/initialized"}])"
        "\n";
    const json answers = json::array({{{"jsonrpc", "2.0"}, {"id", 2}, {"result", json::object()}},
                                      {{"jsonrpc", "2.0"},
                                       {"id", 3},
                                       {"error",
                                        {{"code", -32601},
                                         {"message", "Method not found: resources/list"},
                                         {"data", {{"detail", "resources/list"}}}}}},
                                      {{"jsonrpc", "2.0"},
                                       {"id", nullptr},
                                       {"error",
                                        {{"code", -32600},
                                         {"message", "Invalid Request: Expected a JSON object"},
                                         {"data", {{"detail", "Expected a JSON object"}}}}}}});
    for (const std::string version : {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"}) {
        SCOPED_TRACE(version);
        // Each session sends initialize, a notification-only batch, the mixed batch and an empty
        // batch. Under 2025-03-26 that gives 3 answers: initialize, the array and the empty-batch
        // error, while the notification-only batch gives nothing. Under the other revisions each
        // of the three batches, the empty one included, gets one error, so there are 4.
        const auto messages = serve(initializeLine(version) + notificationsOnly + batch + "[]\n");
        ASSERT_EQ(messages.size(), version == "2025-03-26" ? 3u : 4u);
        if (version == "2025-03-26") {
            EXPECT_EQ(messages[1], answers);
            EXPECT_EQ(messages[2]["error"]["message"],
                      "Invalid Request: A batch must not be empty");
            continue;
        }
        // A refused batch cannot be tied to any single request, so every error carries a null id.
        for (std::size_t n = 1; n < messages.size(); ++n) {
            EXPECT_EQ(messages[n]["id"], nullptr);
            EXPECT_EQ(messages[n]["error"]["message"],
                      "Invalid Request: Batches are not supported");
        }
    }
}

TEST(MCPServerTest, InitializeStatesIdentityAndCapabilities) {
    const auto answers = serve(initializeLine("2025-06-18"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (json{{"jsonrpc", "2.0"},
                                {"id", 1},
                                {"result",
                                 {{"protocolVersion", "2025-06-18"},
                                  {"capabilities", capabilities},
                                  {"serverInfo", {{"name", "Clockwork"}, {"version", "3.2.1"}}},
                                  {"instructions", "Be kind."}}}}));
}

TEST(MCPServerTest, InitializeWithoutTextVersionIsInvalidParams) {
    // Null and a number both fail, so only a string version is accepted; -32602 is the JSON-RPC
    // Invalid params code.
    for (const json& version : {json(nullptr), json(20241105)}) {
        const auto answers = serve(initializeLine(version));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]["error"]["code"], -32602);
    }
}

TEST(MCPServerTest, PingAndNotifications) {
    const auto answers =
        serve(initializeLine("2025-11-25") +
              R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
              "\n"
              R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})"
              "\n"
              R"({"jsonrpc":"2.0","id":"p","method":"ping"})"
              "\n");
    // Requests are served concurrently, so the answers may come in either order.
    ASSERT_EQ(answers.size(), 2u);
    // Only initialize and ping are answered; both notifications, including the cancellation naming
    // id 1, produce nothing.
    const auto ping = std::find_if(answers.begin(), answers.end(),
                                   [](const json& answer) { return answer["id"] == "p"; });
    ASSERT_NE(ping, answers.end());
    EXPECT_EQ(*ping, (json{{"jsonrpc", "2.0"}, {"id", "p"}, {"result", json::object()}}));
}

TEST(MCPServerTest, OverlongLineIsRefusedAndServingGoesOn) {
    // The padding alone is maxMessageBytes, so the line exceeds the limit by the length of the
    // JSON around it. The refusal has a null id because the request was never parsed, and reading
    // then goes on to answer ping 2.
    const std::string huge = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" +
                             std::string(MCPStdioTransport::maxMessageBytes, 'x') + "\"}}\n";
    const auto answers = serve(huge + R"({"jsonrpc":"2.0","id":2,"method":"ping"})"
                                      "\n");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["id"], nullptr);
    EXPECT_EQ(answers[0]["error"]["code"], -32600);
    EXPECT_EQ(answers[1]["id"], 2);
}

TEST(MCPServerTest, LargestAllowedLineIsServed) {
    const std::string head = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")";
    const std::string tail = "\"}}";
    // The padding brings the line to exactly maxMessageBytes, not counting the newline: the
    // boundary next to the refused case above. For example, a limit of 100 with a 60-byte head and
    // a 3-byte tail gives 37 bytes of padding.
    const std::string line =
        head + std::string(MCPStdioTransport::maxMessageBytes - head.size() - tail.size(), 'x') +
        tail;
    const auto answers = serve(line + "\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"], json::object());
}

TEST(MCPServerTest, EndOfInputWaitsForRequestsUnderWay) {
    const auto answers =
        serve(R"({"jsonrpc":"2.0","id":5,"method":"tools/list"})", [](MCPServer& server) {
            server.onRequest("tools/list", [](const json&, const CallCancellation&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return json{{"tools", json::array()}};
            });
        });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"]["tools"], json::array());
}

} // namespace
