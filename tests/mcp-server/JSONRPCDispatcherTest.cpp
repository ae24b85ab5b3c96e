/*
 * Tests JSONRPCDispatcher through receive, cancel, cancelAll and finish, with an Outbox catching
 * every sent message as parsed JSON. The first tests check error codes for malformed input, id
 * echoing, handler exceptions and silent notifications. QueueTest adds a "work" handler that
 * records whether CallCancellation let it start, and uses a Gate to hold the call under way, so
 * queue order, cancellation, end of input and batches can be watched step by step. GatedQueue
 * checks the bound on waiting calls. Most tests read the outbox only after finish, relying on it
 * to leave every answer sent.
 */
#include "mcp-server/JSONRPCDispatcher.h"

#include "Platform/posix/FileDescriptor.h"
#include "mcp-server/JSONRPCMessage.h"
#include "mcp-server/MCPProtocolError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

// Collects what the dispatcher sends, from whichever thread sends it.
class Outbox {
public:
    // The sender captures this, so the Outbox must outlive every dispatcher it feeds; messages are
    // parsed on arrival, so a send of invalid JSON throws inside the sending thread.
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
    // Blocks with no timeout until at least count messages have arrived; an answer that never
    // comes hangs the test here rather than failing it.
    void waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return messages_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<json> messages_;
};

// outbox is declared before dispatcher so it exists when dispatcher is built from outbox.sender()
// and is destroyed after it.
struct DispatcherTest : testing::Test {
    Outbox outbox;
    JSONRPCDispatcher dispatcher{outbox.sender()};

    void SetUp() override {
        dispatcher.onRequest("echo",
                             [](const json& params, const CallCancellation&) { return params; });
    }
    // Exactly one answer is expected per message; when none came, a null json is returned after
    // the EXPECT has recorded the failure.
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

// -32700 is for text that does not parse, with a null id; -32600 for a request that parses but is
// not valid, with the id echoed only when it is an integer or string (1.5, null and {} give null);
// -32602 for params given as an array; -32601 for an unknown method. The last case nests 100
// arrays and is refused without its id.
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
    // A fresh Outbox and dispatcher per case keeps each message's single answer apart from the
    // others.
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
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this id checks that
    // large integers come back unchanged.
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
    // Keyed by id so the check does not depend on the order of the two answers; "refuse" keeps its
    // words after the "Invalid params: " prefix, while "crash" becomes -32603 with the exception's
    // text.
    std::map<json, json> errors;
    for (const auto& message : outbox.messages()) {
        errors[message["id"]] = message["error"];
    }
    EXPECT_EQ(errors[1]["code"], -32602);
    EXPECT_EQ(errors[1]["message"], "Invalid params: Unknown tool");
    EXPECT_EQ(errors[2]["code"], -32603);
    EXPECT_EQ(errors[2]["message"], "Internal error: disk gone");
}

// Messages with result or error are the client's own responses, and notifications, known or
// unknown, never get an answer; only the registered one reaches its handler.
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

// No message was parsed, so there is no id to echo and the answer carries null.
TEST_F(DispatcherTest, OversizedMessageIsRefusedWithoutId) {
    dispatcher.receiveOversized();
    const auto messages = outbox.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front()["id"], nullptr);
    EXPECT_EQ(messages.front()["error"]["code"], -32600);
}

// n is both the id and params "n", so the ran lists and answer ids compare directly;
// workRequest(3, {{"gate", true}}) gives id 3 and params {"gate":true,"n":3}.
json workRequest(int n, const json& extra = json::object()) {
    json params = extra;
    params["n"] = n;
    return {{"jsonrpc", "2.0"}, {"id", n}, {"method", "work"}, {"params", params}};
}

std::vector<json> idsOf(const std::vector<json>& messages) {
    std::vector<json> ids;
    for (const auto& message : messages) {
        ids.push_back(message["id"]);
    }
    return ids;
}

std::vector<json> joined(std::vector<json> first, const std::vector<json>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// json's own ordering sorts numbers numerically, so ids can be compared whatever order they were
// answered in.
std::vector<json> sorted(std::vector<json> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// numbers(0, 4, {2}) gives [0, 1, 3, 4].
std::vector<json> numbers(int first, int last, std::initializer_list<int> except = {}) {
    std::vector<json> result;
    for (int n = first; n <= last; ++n) {
        if (std::find(except.begin(), except.end(), n) == except.end()) {
            result.push_back(n);
        }
    }
    return result;
}

// Where a handler waits until the test opens it, or until its call is cancelled, as work that
// stops for a cancellation does.
class Gate {
public:
    // Returns when either the eventfd or the call's cancellation descriptor becomes readable, so a
    // cancelled call leaves the gate without open(); reached_ is set first so waitUntilReached
    // wakes as soon as the handler is inside.
    void pass(const CallCancellation& call) {
        reached_ = true;
        reached_.notify_all();
        pollfd watched[] = {{opened_.get(), POLLIN, 0}, {call.descriptor(), POLLIN, 0}};
        ::poll(watched, 2, -1);
    }
    void waitUntilReached() const { reached_.wait(false); }
    // The eventfd is never read back, so it stays readable and every later pass returns at once
    // too.
    void open() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(opened_.get(), &one, sizeof one);
    }

private:
    Posix::FileDescriptor opened_{::eventfd(0, EFD_CLOEXEC)};
    std::atomic<bool> reached_ = false;
};

// Requests of the queue that note whether they could do their work; "gate" in its params holds
// one at the gate.
struct QueueTest : DispatcherTest {
    Gate gate;
    std::mutex mutex;
    // The requests whose handler could start its work, and those that could not.
    std::vector<json> ran;
    std::vector<json> skipped;
    // Counted on entry, before the gate, so a held call counts as running; overlapped records any
    // moment with two handlers inside.
    std::atomic<int> running = 0;
    bool overlapped = false;

    void SetUp() override {
        DispatcherTest::SetUp();
        // mayStart decides between ran and skipped, so a call that is cancelled or ended before
        // its work could start is recorded as skipped, even if its handler was entered.
        dispatcher.onRequest("work", [this](const json& params, const CallCancellation& call) {
            overlapped = overlapped || ++running > 1;
            if (params.contains("gate")) {
                gate.pass(call);
            }
            std::lock_guard lock(mutex);
            (call.mayStart() ? ran : skipped).push_back(params["n"]);
            --running;
            return json{{"cancelled", call.cancelled()}};
        });
    }
    // When this returns, request n is running and held, so every later work request waits in the
    // queue behind it.
    void holdTheQueueWith(int n) {
        dispatcher.receive(workRequest(n, {{"gate", true}}).dump());
        gate.waitUntilReached();
    }
};

// Requests that do work run one at a time, in the order they arrived, and are answered in it.
TEST_F(QueueTest, RequestsRunOneAtATimeInArrivalOrder) {
    for (int n = 1; n <= 50; ++n) {
        dispatcher.receive(workRequest(n).dump());
    }
    // Waiting for all 50 answers before finish makes every request run; finish alone would answer
    // the waiting ones without their work.
    outbox.waitFor(50);
    dispatcher.finish();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(ran, numbers(1, 50));
    EXPECT_EQ(idsOf(outbox.messages()), numbers(1, 50));
}

// However many requests wait, reading goes on: a quick request is answered at once, and a
// cancellation takes a waiting request out of the queue, so that it never runs nor is answered.
TEST_F(QueueTest, ReadingGoesOnWhileRequestsWaitAndACancelTakesOneOut) {
    dispatcher.onRequest(
        "quick", [](const json&, const CallCancellation&) { return "quick"; },
        JSONRPCDispatcher::Cancellation::allowed, JSONRPCDispatcher::Execution::immediate);
    holdTheQueueWith(0);
    for (int n = 1; n <= 30; ++n) {
        dispatcher.receive(workRequest(n).dump());
    }
    dispatcher.receive(R"({"jsonrpc":"2.0","id":"q","method":"quick"})");
    dispatcher.cancel(7);
    EXPECT_EQ(idsOf(outbox.messages()), std::vector<json>{"q"});
    gate.open();
    // 31 answers: "q" plus 0 to 30 without the cancelled 7, which is never answered.
    outbox.waitFor(31);
    dispatcher.finish();
    EXPECT_EQ(ran, numbers(0, 30, {7}));
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(idsOf(outbox.messages()), joined({"q"}, numbers(0, 30, {7})));
}

// When the input ends, every request still waiting is answered at once, without its work, while
// the one under way goes on; it finishes and is answered after them.
TEST_F(QueueTest, EndOfInputAnswersTheWaitingAtOnceAndLetsTheWorkUnderWayFinish) {
    holdTheQueueWith(0);
    for (int n = 1; n <= 4; ++n) {
        dispatcher.receive(workRequest(n).dump());
    }
    // finish runs on its own thread because it blocks until the held request 0 ends; meanwhile the
    // waiting 1 to 4 are answered at once.
    std::thread ending([this] { dispatcher.finish(); });
    outbox.waitFor(4);
    EXPECT_EQ(idsOf(outbox.messages()), numbers(1, 4)) << "the work under way is still held";
    gate.open();
    ending.join();
    EXPECT_EQ(skipped, numbers(1, 4));
    EXPECT_EQ(ran, std::vector<json>{0});
    EXPECT_EQ(idsOf(outbox.messages()), joined(numbers(1, 4), {0}));
}

// A client may send one call and close its input at once: the call's turn has come, so it runs,
// however far the queue's thread has got.
TEST_F(QueueTest, ACallWhoseTurnHasComeRunsAfterTheEndOfInput) {
    // No waitUntilReached here: request 1 may not have reached the gate when finish begins, and it
    // must still run, while 2 is answered without its work.
    dispatcher.receive(workRequest(1, {{"gate", true}}).dump());
    dispatcher.receive(workRequest(2).dump());
    std::thread ending([this] { dispatcher.finish(); });
    outbox.waitFor(1);
    gate.open();
    ending.join();
    EXPECT_EQ(ran, std::vector<json>{1});
    EXPECT_EQ(skipped, std::vector<json>{2});
    EXPECT_EQ(idsOf(outbox.messages()), (std::vector<json>{2, 1}));
}

// The requests of a batch wait in the queue like any others, and its answer, one array, comes
// once the last of them is answered; a request of it that is cancelled is left out.
TEST_F(QueueTest, ABatchIsAnsweredOnceItsLastQueuedRequestIs) {
    dispatcher.acceptBatches(true);
    holdTheQueueWith(0);
    dispatcher.receive(json::array({workRequest(1),
                                    workRequest(2),
                                    workRequest(3),
                                    {{"jsonrpc", "2.0"}, {"id", 4}, {"method", "missing"}}})
                           .dump());
    // Request 4's unknown method is an error answered at once inside the batch, but the array
    // waits for 1 and 3; the cancelled 2 is left out of it.
    dispatcher.cancel(2);
    EXPECT_TRUE(outbox.messages().empty()) << "the batch waits for its queued requests";
    gate.open();
    outbox.waitFor(2);
    dispatcher.finish();
    const auto messages = outbox.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["id"], 0);
    ASSERT_TRUE(messages[1].is_array()) << messages[1];
    EXPECT_EQ(sorted(idsOf(messages[1].get<std::vector<json>>())), (std::vector<json>{1, 3, 4}));
    EXPECT_EQ(ran, numbers(0, 3, {2}));
}

// Stopping everything cancels the work under way and every waiting request: no answer is sent.
// A request read while the stop goes on (the input is still read) does not start its work either.
TEST_F(QueueTest, CancelAllStopsTheWorkUnderWayAndDropsEveryAnswer) {
    holdTheQueueWith(0);
    for (int n = 1; n <= 4; ++n) {
        dispatcher.receive(workRequest(n).dump());
    }
    dispatcher.cancelAll();
    // skipped is read right after cancelAll with no wait, so the test relies on cancelAll
    // returning only once the held handler, released by its cancellation, has finished.
    EXPECT_EQ(sorted(skipped), numbers(0, 4)) << "the one under way saw its cancellation too";
    dispatcher.receive(workRequest(5).dump());
    dispatcher.finish();
    EXPECT_EQ(sorted(skipped), numbers(0, 5)) << "a request read after the stop began";
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(outbox.messages().empty());
}

// A dispatcher of the given capacity whose "work" requests answer their "n"; "gate" in the params
// holds one at the gate.
struct GatedQueue {
    Outbox outbox;
    JSONRPCDispatcher dispatcher;
    Gate gate;

    explicit GatedQueue(std::size_t capacity) : dispatcher(outbox.sender(), capacity) {
        dispatcher.onRequest("work", [this](const json& params, const CallCancellation& call) {
            if (params.contains("gate")) {
                gate.pass(call);
            }
            return params["n"];
        });
    }
};

// The waiting requests are bounded: past the capacity a request is refused at once with a clear
// error, and room made by a cancellation is usable again.
TEST(DispatcherQueueTest, ARequestPastTheCapacityIsRefusedAsBusy) {
    // Request 10 is under way, not waiting, so the capacity of three requests holds 11, 12 and 13
    // and refuses 14 at once; cancelling 11 frees room for 15. Final order: 14, 10, 12, 13, 15.
    const std::size_t perRequest = JSONRPCMessage::footprint(workRequest(10)["params"]) +
                                   JSONRPCDispatcher::queuedRequestOverhead;
    GatedQueue queue(3 * perRequest);
    auto& [outbox, dispatcher, gate] = queue;
    dispatcher.receive(workRequest(10, {{"gate", true}}).dump());
    gate.waitUntilReached();
    for (int n = 11; n <= 14; ++n) {
        dispatcher.receive(workRequest(n).dump());
    }
    const auto refused = outbox.messages();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front()["id"], 14);
    EXPECT_EQ(refused.front()["error"]["code"], -32010);
    EXPECT_EQ(refused.front()["error"]["message"],
              "Server busy: Too many calls are waiting. Send more once some have been answered.");
    dispatcher.cancel(11);
    dispatcher.receive(workRequest(15).dump());
    gate.open();
    outbox.waitFor(5);
    dispatcher.finish();
    EXPECT_EQ(idsOf(outbox.messages()), (std::vector<json>{14, 10, 12, 13, 15}));
}

// The bound counts what waiting calls hold in memory, not their text: a call of a megabyte of
// empty lists takes many times that once parsed, so a few of them fill the queue.
TEST(DispatcherQueueTest, CallsThatSwellWhenParsedFillTheQueueSooner) {
    GatedQueue queue(JSONRPCDispatcher::defaultQueueCapacity);
    auto& [outbox, dispatcher, gate] = queue;
    dispatcher.receive(workRequest(0, {{"gate", true}}).dump());
    gate.waitUntilReached();
    // Each call's text is about three bytes a list, about 1 MB, while the check below allows 32
    // bytes a parsed list, 350,000 × 32 = 11,200,000 bytes a call.
    const std::size_t lists = 350'000;
    std::string emptyLists = "[[]";
    for (std::size_t n = 1; n < lists; ++n) {
        emptyLists += ",[]";
    }
    emptyLists += "]";
    const int calls = 16;
    for (int n = 1; n <= calls; ++n) {
        const std::string line = R"({"jsonrpc":"2.0","method":"work","id":)" + std::to_string(n) +
                                 R"(,"params":{"n":)" + std::to_string(n) + R"(,"p":)" +
                                 emptyLists + "}}";
        dispatcher.receive(line);
    }
    // Taken before the gate opens, so it holds only the calls refused at once; waitFor(calls + 1)
    // then counts every answer plus request 0's.
    const auto refused = outbox.messages();
    gate.open();
    outbox.waitFor(calls + 1);
    dispatcher.finish();
    const std::size_t queued = calls - refused.size();
    EXPECT_GE(queued, 1u);
    EXPECT_LE(queued * lists * 32, JSONRPCDispatcher::defaultQueueCapacity)
        << "more calls waited than the capacity holds: their trees alone take 32 bytes a list";
    for (const auto& answer : refused) {
        EXPECT_EQ(answer["error"]["code"], -32010);
    }
}

// A quick request is answered before `receive` returns, by the reading thread itself, even while
// the queue is busy.
TEST_F(DispatcherTest, ImmediateRequestIsAnsweredOnTheReadingThread) {
    // started shows the slow call holds the queue's thread; release keeps it there until the quick
    // call has been answered.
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

// Cancelling "a" while it runs does not stop the handler, which sees cancelled() true and
// mayStart() false; its answer is dropped, and echo 2, queued behind it, is still answered.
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
    release.count_down();
    dispatcher.finish();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(toldCancelled);
    const auto messages = outbox.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front()["id"], 2);
}

// Registered with Cancellation::ignored, so cancel(1) has no effect and the call is answered; a
// cancel for an unknown id is dropped with no message.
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

// The second id 1 is refused with -32600 while the first is still in flight; waitFor(1) sees that
// refusal before release, and the first call's result follows.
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

} // namespace
