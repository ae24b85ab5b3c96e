#pragma once

#include "mcp-server/CallCancellation.h"
#include "mcp-server/MCPWorkerPool.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// JSON-RPC 2.0 over single messages: parses each one, answers malformed input with the standard
// errors, runs requests concurrently and sends each answer through `send`. Notifications run at
// once on the reading thread, in arrival order, so a cancellation is seen before any later
// message. A cancelled request's answer is dropped; its handler is told through the request's
// CallCancellation, so it can stop the work it started.
class JSONRPCDispatcher {
public:
    // Returns the result, or throws MCPProtocolError for an error answer.
    using RequestHandler =
        std::function<nlohmann::json(const nlohmann::json& params, const CallCancellation& call)>;
    using NotificationHandler = std::function<void(const nlohmann::json& params)>;
    using Sender = std::function<void(const std::string& message)>;

    enum class Cancellation { allowed, ignored };
    // Where a request runs: on a worker, concurrently with others, or at once on the reading
    // thread, answered before the next message is read. The latter is for quick requests without
    // input or output of their own (the handshake): answering them starts no thread.
    enum class Execution { worker, immediate };

    explicit JSONRPCDispatcher(Sender send, std::size_t maxConcurrentRequests = 8);

    void onRequest(std::string method, RequestHandler handler,
                   Cancellation cancellation = Cancellation::allowed,
                   Execution execution = Execution::worker);
    void onNotification(std::string method, NotificationHandler handler);

    void receive(std::string_view message);
    void receiveOversized();
    void cancel(const nlohmann::json& requestId);
    // The input has ended: requests whose work has not begun are withdrawn, and the call waits
    // for the rest.
    void finish();
    // Cancels every request under way (their answers are dropped) and waits until they ended.
    void cancelAll();

private:
    void dispatch(const nlohmann::json& message);
    void dispatchRequest(const nlohmann::json& id, const std::string& method,
                         nlohmann::json params);
    std::shared_ptr<CallCancellation> startRequest(const nlohmann::json& id,
                                                   Cancellation cancellation);
    static nlohmann::json runHandler(const RequestHandler& handler, const nlohmann::json& params,
                                     const CallCancellation& call);
    void finishRequest(const nlohmann::json& id, nlohmann::json body);
    void answer(const nlohmann::json& id, nlohmann::json body);

    Sender send_;
    struct Method {
        RequestHandler handler;
        Cancellation cancellation;
        Execution execution;
    };
    struct Request {
        Cancellation cancellation;
        std::shared_ptr<CallCancellation> call = std::make_shared<CallCancellation>();
    };

    std::map<std::string, Method, std::less<>> requestHandlers_;
    std::map<std::string, NotificationHandler, std::less<>> notificationHandlers_;
    std::mutex requestsMutex_;
    std::map<nlohmann::json, Request> requests_;
    MCPWorkerPool pool_;
};
