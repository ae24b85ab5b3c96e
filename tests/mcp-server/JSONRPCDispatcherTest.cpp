#include "mcp-server/JSONRPCDispatcher.h"

#include "mcp-server/MCPProtocolError.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;

namespace {

// Collects what the dispatcher sends, from whichever thread sends it.
class Outbox {
public:
    JSONRPCDispatcher::Sender sender() {
        return [this](const std::string& message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(json::parse(message));
            changed_.notify_all();
        };
    }
    std::vector<json> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    void waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return messages_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<json> messages_;
};

struct DispatcherTest : testing::Test {
    Outbox outbox;
    JSONRPCDispatcher dispatcher{outbox.sender()};

    void SetUp() override {
        dispatcher.onRequest("echo",
                             [](const json& params, const CallCancellation&) { return params; });
    }
    json answerTo(const std::string& message) {
        dispatcher.receive(message);
        dispatcher.finish();
        const auto messages = outbox.messages();
        EXPECT_EQ(messages.size(), 1u) << message;
        return messages.empty() ? json() : messages.front();
    }
};

struct MalformedCase {
    std::string message;
    int code;
    json id;
};

TEST_F(DispatcherTest, AnswersMalformedMessagesWithTheStandardErrors) {
    const MalformedCase cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"echo")", -32700, nullptr},
        {R"(not json)", -32700, nullptr},
        {R"([{"jsonrpc":"2.0","id":1,"method":"echo"}])", -32600, nullptr},
        {R"("text")", -32600, nullptr},
        {R"({"id":1,"method":"echo"})", -32600, 1},
        {R"({"jsonrpc":"1.0","id":"a","method":"echo"})", -32600, "a"},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"echo"})", -32600, nullptr},
        {R"({"jsonrpc":"2.0","id":null,"method":"echo"})", -32600, nullptr},
        {R"({"jsonrpc":"2.0","id":{},"method":"echo"})", -32600, nullptr},
        {R"({"jsonrpc":"2.0","id":2,"method":7})", -32600, 2},
        {R"({"jsonrpc":"2.0","id":2})", -32600, 2},
        {R"({"jsonrpc":"2.0","id":3,"method":"echo","params":"x"})", -32600, 3},
        {R"({"jsonrpc":"2.0","id":4,"method":"echo","params":[1]})", -32602, 4},
        {R"({"jsonrpc":"2.0","id":5,"method":"missing"})", -32601, 5},
        {R"({"jsonrpc":"2.0","id":6,"method":"echo","params":{"a":)" + std::string(100, '[') +
             std::string(100, ']') + "}}",
         -32600, nullptr},
    };
    for (const auto& malformed : cases) {
        Outbox outbox;
        JSONRPCDispatcher dispatcher(outbox.sender());
        dispatcher.onRequest("echo",
                             [](const json& params, const CallCancellation&) { return params; });
        dispatcher.receive(malformed.message);
        dispatcher.finish();
        const auto messages = outbox.messages();
        ASSERT_EQ(messages.size(), 1u) << malformed.message;
        const auto& answer = messages.front();
        EXPECT_EQ(answer["jsonrpc"], "2.0") << malformed.message;
        EXPECT_EQ(answer["id"], malformed.id) << malformed.message;
        EXPECT_EQ(answer["error"]["code"], malformed.code) << malformed.message;
        EXPECT_FALSE(answer.contains("result")) << malformed.message;
    }
}

TEST_F(DispatcherTest, ErrorObjectCarriesWordsAndDetail) {
    const auto answer = answerTo(R"({"jsonrpc":"2.0","id":"x","method":"tools/missing"})");
    EXPECT_EQ(answer["error"], (json{{"code", -32601},
                                     {"message", "Method not found: tools/missing"},
                                     {"data", {{"detail", "tools/missing"}}}}));
}

TEST_F(DispatcherTest, AnswersRequestsWithTheirOwnIdAndResult) {
    for (const json& id : {json(7), json("seven"), json(-1), json(9007199254740993LL)}) {
        Outbox outbox;
        JSONRPCDispatcher dispatcher(outbox.sender());
        dispatcher.onRequest("echo",
                             [](const json& params, const CallCancellation&) { return params; });
        const json request = {
            {"jsonrpc", "2.0"}, {"id", id}, {"method", "echo"}, {"params", {{"n", 1.5}}}};
        dispatcher.receive(request.dump());
        dispatcher.finish();
        const auto messages = outbox.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front(),
                  (json{{"jsonrpc", "2.0"}, {"id", id}, {"result", {{"n", 1.5}}}}));
    }
}

TEST_F(DispatcherTest, MissingParamsAreAnEmptyObject) {
    EXPECT_EQ(answerTo(R"({"jsonrpc":"2.0","id":1,"method":"echo"})")["result"], json::object());
}

TEST_F(DispatcherTest, HandlerFailuresBecomeErrorAnswers) {
    dispatcher.onRequest("refuse", [](const json&, const CallCancellation&) -> json {
        throw MCPProtocolError::invalidParams("Unknown tool");
    });
    dispatcher.onRequest("crash", [](const json&, const CallCancellation&) -> json {
        throw std::runtime_error("disk gone");
    });
    dispatcher.receive(R"({"jsonrpc":"2.0","id":1,"method":"refuse"})");
    dispatcher.receive(R"({"jsonrpc":"2.0","id":2,"method":"crash"})");
    dispatcher.finish();
    std::map<json, json> errors;
    for (const auto& message : outbox.messages()) {
        errors[message["id"]] = message["error"];
    }
    EXPECT_EQ(errors[1]["code"], -32602);
    EXPECT_EQ(errors[1]["message"], "Invalid params: Unknown tool");
    EXPECT_EQ(errors[2]["code"], -32603);
    EXPECT_EQ(errors[2]["message"], "Internal error: disk gone");
}

TEST_F(DispatcherTest, NotificationsAndClientResponsesGetNoAnswer) {
    std::vector<json> seen;
    dispatcher.onNotification("note", [&](const json& params) { seen.push_back(params); });
    dispatcher.receive(R"({"jsonrpc":"2.0","method":"note","params":{"a":1}})");
    dispatcher.receive(R"({"jsonrpc":"2.0","method":"unknown/notification"})");
    dispatcher.receive(R"({"jsonrpc":"2.0","id":9,"result":{}})");
    dispatcher.receive(R"({"jsonrpc":"2.0","id":10,"error":{"code":1,"message":"x"}})");
    dispatcher.finish();
    EXPECT_TRUE(outbox.messages().empty());
    EXPECT_EQ(seen, (std::vector<json>{json{{"a", 1}}}));
}

TEST_F(DispatcherTest, OversizedMessageIsRefusedWithoutId) {
    dispatcher.receiveOversized();
    const auto messages = outbox.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front()["id"], nullptr);
    EXPECT_EQ(messages.front()["error"]["code"], -32600);
}

// The first request can only return once the second one has run, so the two must be under way
// at the same time.
TEST_F(DispatcherTest, RunsRequestsConcurrently) {
    std::latch bothStarted(2);
    dispatcher.onRequest("meet", [&](const json&, const CallCancellation&) {
        bothStarted.arrive_and_wait();
        return json::object();
    });
    dispatcher.receive(R"({"jsonrpc":"2.0","id":1,"method":"meet"})");
    dispatcher.receive(R"({"jsonrpc":"2.0","id":2,"method":"meet"})");
    dispatcher.finish();
    EXPECT_EQ(outbox.messages().size(), 2u);
}

// A quick request is answered before `receive` returns, by the reading thread itself, even while
// a worker is busy.
TEST_F(DispatcherTest, ImmediateRequestIsAnsweredOnTheReadingThread) {
    std::latch started(1), release(1);
    dispatcher.onRequest("slow", [&](const json&, const CallCancellation&) {
        started.count_down();
        release.wait();
        return "slow";
    });
    std::thread::id ranOn;
    dispatcher.onRequest(
        "quick",
        [&ranOn](const json&, const CallCancellation&) {
            ranOn = std::this_thread::get_id();
            return "quick";
        },
        JSONRPCDispatcher::Cancellation::ignored, JSONRPCDispatcher::Execution::immediate);
    dispatcher.receive(R"({"jsonrpc":"2.0","id":1,"method":"slow"})");
    started.wait();
    dispatcher.receive(R"({"jsonrpc":"2.0","id":2,"method":"quick"})");
    const auto beforeRelease = outbox.messages();
    release.count_down();
    dispatcher.finish();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    ASSERT_EQ(beforeRelease.size(), 1u);
    EXPECT_EQ(beforeRelease.front()["id"], 2);
    EXPECT_EQ(beforeRelease.front()["result"], "quick");
    EXPECT_EQ(outbox.messages().size(), 2u);
}

TEST_F(DispatcherTest, CancelledRequestIsToldAndNotAnswered) {
    std::latch started(1), release(1);
    bool finished = false;
    bool toldCancelled = false;
    dispatcher.onRequest("slow", [&](const json&, const CallCancellation& call) {
        started.count_down();
        release.wait();
        finished = true;
        toldCancelled = call.cancelled() && !call.mayStart();
        return json::object();
    });
    dispatcher.receive(R"({"jsonrpc":"2.0","id":"a","method":"slow"})");
    started.wait();
    dispatcher.cancel("a");
    dispatcher.receive(R"({"jsonrpc":"2.0","id":2,"method":"echo"})");
    outbox.waitFor(1);
    release.count_down();
    dispatcher.finish();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(toldCancelled);
    const auto messages = outbox.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front()["id"], 2);
}

TEST_F(DispatcherTest, CancellationIsIgnoredWhereNotAllowedAndForUnknownIds) {
    std::latch started(1), release(1);
    dispatcher.onRequest(
        "handshake",
        [&](const json&, const CallCancellation&) {
            started.count_down();
            release.wait();
            return json::object();
        },
        JSONRPCDispatcher::Cancellation::ignored);
    dispatcher.receive(R"({"jsonrpc":"2.0","id":1,"method":"handshake"})");
    started.wait();
    dispatcher.cancel(1);
    dispatcher.cancel("never sent");
    release.count_down();
    dispatcher.finish();
    const auto messages = outbox.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front()["id"], 1);
}

TEST_F(DispatcherTest, IdStillInUseIsRefused) {
    std::latch started(1), release(1);
    dispatcher.onRequest("slow", [&](const json&, const CallCancellation&) {
        started.count_down();
        release.wait();
        return "first";
    });
    dispatcher.receive(R"({"jsonrpc":"2.0","id":1,"method":"slow"})");
    started.wait();
    dispatcher.receive(R"({"jsonrpc":"2.0","id":1,"method":"echo"})");
    outbox.waitFor(1);
    release.count_down();
    dispatcher.finish();
    const auto messages = outbox.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["error"]["code"], -32600);
    EXPECT_EQ(messages[1]["result"], "first");
}

// When the input ends, work that has not begun is withdrawn (nobody is left to read its answer),
// while the call waits for what is under way; cancelAll stops that too and drops its answer.
TEST_F(DispatcherTest, EndOfInputWithdrawsAndCancelAllStops) {
    for (const bool stopEverything : {false, true}) {
        SCOPED_TRACE(stopEverything ? "cancelAll" : "finish");
        Outbox answers;
        JSONRPCDispatcher local(answers.sender());
        std::latch started(1);
        std::atomic<const CallCancellation*> seen = nullptr;
        local.onRequest("slow", [&](const json&, const CallCancellation& call) {
            seen = &call;
            started.count_down();
            while (call.mayStart()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return json{{"cancelled", call.cancelled()}};
        });
        local.receive(R"({"jsonrpc":"2.0","id":1,"method":"slow"})");
        started.wait();
        stopEverything ? local.cancelAll() : local.finish();
        const auto messages = answers.messages();
        if (stopEverything) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages.front()["result"]["cancelled"], false);
        }
    }
}

} // namespace
