#pragma once

#include "mcp-server/CallCancellation.h"
#include "mcp-server/JSONRPCBatchAnswer.h"
#include "mcp-server/MCPRequestQueue.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// JSON-RPC 2.0, one message or batch per line: parses each line, answers malformed input with
// the standard errors and sends each answer through `send`. Requests that do work wait in one queue
// and run one at a time in the order they arrived; quick ones and notifications run at once on the
// reading thread, which never waits for the queue, so a ping is answered and a cancellation is
// seen however many requests wait. A cancelled request's answer is dropped: one still waiting is
// taken out of the queue, one under way is told through its CallCancellation, so it can stop the
// work it started.
class JSONRPCDispatcher {
public:
    // Returns the result, or throws MCPProtocolError for an error answer.
    using RequestHandler =
        std::function<nlohmann::json(const nlohmann::json& params, const CallCancellation& call)>;
    using NotificationHandler = std::function<void(const nlohmann::json& params)>;
    using Sender = std::function<void(const std::string& message)>;

    enum class Cancellation { allowed, ignored };
    // Where a request runs: in the queue, after every queued request that arrived before it, or
    // at once on the reading thread, answered before the next message is read. The latter is for
    // quick requests without input or output of their own (the handshake, ping, the tool list).
    enum class Execution { queued, immediate };

    // The queue holds requests whose params take up to this many bytes of memory in all (as
    // JSONRPCMessage::footprint estimates it), each counted with `queuedRequestOverhead` more for
    // what is kept beside it; past that a request is answered at once with a "Server busy" error.
    static constexpr std::size_t defaultQueueCapacity = 64 * 1024 * 1024;
    static constexpr std::size_t queuedRequestOverhead = 1024;

    explicit JSONRPCDispatcher(Sender send, std::size_t queueCapacity = defaultQueueCapacity);

    // A queued request taken back before its turn (see finish and cancelAll) still reaches its
    // handler, on the thread that took it back, with its call withdrawn or cancelled: the handler
    // must then answer at once without doing the work.
    void onRequest(std::string method, RequestHandler handler,
                   Cancellation cancellation = Cancellation::allowed,
                   Execution execution = Execution::queued);
    void onNotification(std::string method, NotificationHandler handler);

    // A batch (an array of messages on one line) is answered with one array of the answers when
    // batches are accepted, and refused as a whole otherwise, as it is from the start.
    void acceptBatches(bool accepted);
    void receive(std::string_view message);
    void receiveOversized();
    void cancel(const nlohmann::json& requestId);
    // The input has ended: every queued request whose turn has not come is withdrawn and
    // answered at once, whatever the queue's thread is doing; then the call waits for the one at
    // work (under way, or due when nothing else ran: a client may send one request and close).
    void finish();
    // Cancels every request, waiting or under way (their answers are dropped), and waits until
    // the one at work has ended. Requests that arrive afterwards are cancelled from the start.
    void cancelAll();

private:
    using Batch = std::shared_ptr<JSONRPCBatchAnswer>;

    void receiveBatch(const nlohmann::json& messages);
    void dispatch(const nlohmann::json& message, const Batch& batch);
    void dispatchRequest(const nlohmann::json& id, const std::string& method, nlohmann::json params,
                         const Batch& batch);
    void enqueue(const nlohmann::json& id, const RequestHandler& handler, nlohmann::json params,
                 std::shared_ptr<CallCancellation> call);
    void serveTakenBack();
    std::shared_ptr<CallCancellation> startRequest(const nlohmann::json& id,
                                                   Cancellation cancellation, const Batch& batch);
    static nlohmann::json runHandler(const RequestHandler& handler, const nlohmann::json& params,
                                     const CallCancellation& call);
    void finishRequest(const nlohmann::json& id, nlohmann::json body);
    void answer(const nlohmann::json& id, nlohmann::json body, const Batch& batch = nullptr);

    Sender send_;
    struct Method {
        RequestHandler handler;
        Cancellation cancellation;
        Execution execution;
    };
    struct Request {
        Cancellation cancellation;
        std::shared_ptr<CallCancellation> call;
        // Its place in the queue, while it may still be waiting there.
        std::optional<MCPRequestQueue::Ticket> ticket;
        // The batch it came in, whose answer waits for its own.
        Batch batch;
    };

    std::map<std::string, Method, std::less<>> requestHandlers_;
    std::map<std::string, NotificationHandler, std::less<>> notificationHandlers_;
    std::mutex requestsMutex_;
    std::map<nlohmann::json, Request> requests_;
    // Set by cancelAll, under requestsMutex_.
    bool stopping_ = false;
    std::atomic<bool> batchesAccepted_ = false;
    MCPRequestQueue queue_;
};
