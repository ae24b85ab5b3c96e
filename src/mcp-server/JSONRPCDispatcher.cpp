/*
 * Parses each line and routes it. Client responses are ignored, malformed messages and unknown
 * methods get error answers, and notifications run their handler at once. Requests are recorded in
 * requests_ under their id, then run immediately or join the queue. The reading thread and the
 * queue's thread share requests_ under requestsMutex_. finishRequest removes the entry and sends
 * the answer alone, puts it into its batch, or drops it when the call was cancelled.
 */
#include "mcp-server/JSONRPCDispatcher.h"

#include "mcp-server/JSONRPCMessage.h"
#include "mcp-server/MCPProtocolError.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace {

using nlohmann::json;
using Kind = MCPProtocolError::Kind;

bool isValidId(const json& id) {
    return id.is_string() || id.is_number_integer();
}

json errorBody(const MCPProtocolError& error) {
    return {{"error", error.errorObject()}};
}

// The id to answer a malformed message with: its own when it has a usable one, else null.
json answerableId(const json& message) {
    const auto id = message.find("id");
    // A message rejected for its bad id is answered with a null id rather than echoing that id
    // back.
    return id != message.end() && isValidId(*id) ? *id : json(nullptr);
}

json reply(const json& id, json body) {
    body["jsonrpc"] = "2.0";
    body["id"] = id;
    return body;
}

std::optional<MCPProtocolError> malformation(const json& message) {
    if (!message.is_object()) {
        return MCPProtocolError{Kind::invalidRequest, "Expected a JSON object"};
    }
    if (message.value("jsonrpc", json()) != "2.0") {
        return MCPProtocolError{Kind::invalidRequest, "jsonrpc must be \"2.0\""};
    }
    if (message.contains("id") && !isValidId(message["id"])) {
        return MCPProtocolError{Kind::invalidRequest, "id must be a string or an integer"};
    }
    if (!message.contains("method") || !message["method"].is_string()) {
        return MCPProtocolError{Kind::invalidRequest, "method must be a string"};
    }
    // is_structured also lets arrays through. dispatchRequest later refuses non-object params for
    // requests, while notifications receive them as they are.
    if (message.contains("params") && !message["params"].is_structured()) {
        return MCPProtocolError{Kind::invalidRequest, "params must be an object"};
    }
    return std::nullopt;
}

// A client's answer to a request of ours; this server sends none, so there is nothing to match.
bool isResponse(const json& message) {
    return message.is_object() && !message.contains("method") && message.contains("id") &&
           (message.contains("result") || message.contains("error"));
}

} // namespace

JSONRPCDispatcher::JSONRPCDispatcher(Sender send, std::size_t queueCapacity)
    : send_(std::move(send)), queue_(queueCapacity) {}

void JSONRPCDispatcher::onRequest(std::string method, RequestHandler handler,
                                  Cancellation cancellation, Execution execution) {
    requestHandlers_.insert_or_assign(std::move(method),
                                      Method{std::move(handler), cancellation, execution});
}

void JSONRPCDispatcher::onNotification(std::string method, NotificationHandler handler) {
    notificationHandlers_.insert_or_assign(std::move(method), std::move(handler));
}

void JSONRPCDispatcher::receive(std::string_view text) {
    const auto message = JSONRPCMessage::parse(text);
    // The depth check runs before full parsing, so a deeply nested line is refused as an invalid
    // request rather than a parse error. Both answer with a null id because no id could be read.
    switch (message.reading) {
    case JSONRPCMessage::Reading::tooDeep:
        answer(nullptr, errorBody({Kind::invalidRequest, "Message nested too deeply"}));
        break;
    case JSONRPCMessage::Reading::invalid:
        answer(nullptr, errorBody({Kind::parseError, "Invalid JSON"}));
        break;
    case JSONRPCMessage::Reading::parsed:
        if (message.value.is_array()) {
            receiveBatch(message.value);
        } else {
            dispatch(message.value, nullptr);
        }
        break;
    }
}

void JSONRPCDispatcher::acceptBatches(bool accepted) {
    batchesAccepted_ = accepted;
}

void JSONRPCDispatcher::receiveBatch(const json& messages) {
    if (!batchesAccepted_) {
        answer(nullptr, errorBody({Kind::invalidRequest, "Batches are not supported"}));
        return;
    }
    if (messages.empty()) {
        answer(nullptr, errorBody({Kind::invalidRequest, "A batch must not be empty"}));
        return;
    }
    // The batch starts owing one answer for its own reading, so nothing is sent until close()
    // after the last message, even if every request finished during the loop.
    const auto batch = std::make_shared<JSONRPCBatchAnswer>(send_);
    for (const auto& message : messages) {
        dispatch(message, batch);
    }
    batch->close();
}

void JSONRPCDispatcher::receiveOversized() {
    answer(nullptr, errorBody({Kind::invalidRequest, "Message too long"}));
}

void JSONRPCDispatcher::cancel(const json& requestId) {
    std::optional<MCPRequestQueue::Ticket> ticket;
    {
        std::lock_guard lock(requestsMutex_);
        const auto request = requests_.find(requestId);
        // Unknown ids (already answered, or never seen) and requests registered with
        // Cancellation::ignored are left alone.
        if (request == requests_.end() || request->second.cancellation != Cancellation::allowed) {
            return;
        }
        // Marked under the lock, so finishRequest, which reads cancelled() under the same lock,
        // drops the answer.
        request->second.call->cancel();
        ticket = request->second.ticket;
    }
    // One still waiting is dropped at once; one under way ends its work and drops its answer.
    if (ticket && queue_.remove(*ticket)) {
        Batch batch;
        {
            std::lock_guard lock(requestsMutex_);
            const auto request = requests_.find(requestId);
            batch = std::move(request->second.batch);
            requests_.erase(request);
        }
        if (batch) {
            batch->settle(std::nullopt);
        }
    }
}

void JSONRPCDispatcher::finish() {
    // Waiting jobs are taken back first, so waitUntilIdle then waits only for the job the queue's
    // thread holds.
    serveTakenBack();
    queue_.waitUntilIdle();
}

void JSONRPCDispatcher::cancelAll() {
    {
        std::lock_guard lock(requestsMutex_);
        // Set under the same lock that startRequest uses, so every request registered after this
        // starts out cancelled.
        stopping_ = true;
        for (auto& [id, request] : requests_) {
            request.call->cancel();
        }
    }
    serveTakenBack();
    queue_.waitUntilIdle();
}

void JSONRPCDispatcher::serveTakenBack() {
    for (auto& job : queue_.takeWaiting()) {
        job(true);
    }
}

void JSONRPCDispatcher::dispatch(const json& message, const Batch& batch) {
    if (isResponse(message)) {
        return;
    }
    if (auto error = malformation(message)) {
        answer(answerableId(message), errorBody(*error), batch);
        return;
    }
    const std::string& method = message["method"].get_ref<const std::string&>();
    json params = message.value("params", json::object());
    if (!message.contains("id")) {
        if (auto handler = notificationHandlers_.find(method);
            handler != notificationHandlers_.end()) {
            // A notification is never answered, even when no handler knows its method.
            handler->second(params);
        }
        return;
    }
    dispatchRequest(message["id"], method, std::move(params), batch);
}

void JSONRPCDispatcher::dispatchRequest(const json& id, const std::string& method, json params,
                                        const Batch& batch) {
    const auto handler = requestHandlers_.find(method);
    if (handler == requestHandlers_.end()) {
        answer(id, errorBody({Kind::methodNotFound, method}), batch);
        return;
    }
    if (!params.is_object()) {
        answer(id, errorBody({Kind::invalidParams, "params must be an object"}), batch);
        return;
    }
    // Null when the id is already in requests_, so no two pending requests share an id. The id may
    // be used again once its request has finished.
    auto call = startRequest(id, handler->second.cancellation, batch);
    if (!call) {
        answer(id, errorBody({Kind::invalidRequest, "id is already in use"}), batch);
        return;
    }
    if (handler->second.execution == Execution::immediate) {
        // Runs on the reading thread before the next message is read. It still goes through
        // requests_, so cancellation and batches work as they do for queued requests.
        finishRequest(id, runHandler(handler->second.handler, params, *call));
        return;
    }
    enqueue(id, handler->second.handler, std::move(params), std::move(call));
}

void JSONRPCDispatcher::enqueue(const json& id, const RequestHandler& handler, json params,
                                std::shared_ptr<CallCancellation> call) {
    std::optional<MCPRequestQueue::Ticket> ticket;
    std::optional<MCPProtocolError> refusal;
    // For params {"a":"xy"}: 128 for the object, plus 128 and 1 for the key, plus 128+2 for the
    // string, makes 387. With the 1024 overhead, that is 1411.
    const std::size_t bytes = JSONRPCMessage::footprint(params) + queuedRequestOverhead;
    try {
        ticket = queue_.add(bytes,
                            [this, id, &handler, params = std::move(params), call](bool withdrawn) {
                                if (withdrawn) {
                                    call->withdraw();
                                }
                                finishRequest(id, runHandler(handler, params, *call));
                            });
        if (!ticket) {
            refusal = MCPProtocolError{Kind::serverBusy,
                                       "Too many calls are waiting. Send more once some have "
                                       "been answered."};
        }
    } catch (const std::exception& error) {
        refusal = MCPProtocolError{Kind::internalError, error.what()};
    }
    if (refusal) {
        // The entry made by startRequest still exists, so finishRequest erases it and sends the
        // refusal or settles the batch.
        finishRequest(id, errorBody(*refusal));
        return;
    }
    std::lock_guard lock(requestsMutex_);
    // The ticket is stored only if the request is still registered: the queue's thread may already
    // have run it and erased its entry before this lock is taken.
    if (const auto request = requests_.find(id); request != requests_.end()) {
        request->second.ticket = ticket;
    }
}

std::shared_ptr<CallCancellation>
JSONRPCDispatcher::startRequest(const json& id, Cancellation cancellation, const Batch& batch) {
    auto call = std::make_shared<CallCancellation>();
    std::lock_guard lock(requestsMutex_);
    // Input read while everything stops must not start work that the stop would then wait for.
    if (stopping_) {
        // It is still registered so finishRequest can find it. Its handler sees the cancelled
        // call, and its answer is dropped.
        call->cancel();
    }
    const auto [request, added] =
        requests_.emplace(id, Request{cancellation, std::move(call), {}, batch});
    if (added && batch) {
        batch->expect();
    }
    return added ? request->second.call : nullptr;
}

json JSONRPCDispatcher::runHandler(const RequestHandler& handler, const json& params,
                                   const CallCancellation& call) {
    try {
        // An exception from a handler becomes an error body, so it never skips finishRequest and
        // the release of the request's entry.
        return {{"result", handler(params, call)}};
    } catch (const MCPProtocolError& error) {
        return errorBody(error);
    } catch (const std::exception& error) {
        return errorBody({Kind::internalError, error.what()});
    } catch (...) {
        return errorBody({Kind::internalError, "Unexpected failure"});
    }
}

void JSONRPCDispatcher::finishRequest(const json& id, json body) {
    bool cancelled = false;
    Batch batch;
    {
        std::lock_guard lock(requestsMutex_);
        const auto request = requests_.find(id);
        // A cancelled request's answer is dropped, but its batch is still settled with nothing so
        // the batch does not wait forever.
        cancelled = request->second.call->cancelled();
        batch = std::move(request->second.batch);
        requests_.erase(request);
    }
    if (batch) {
        batch->settle(cancelled ? std::nullopt : std::optional(reply(id, std::move(body))));
    } else if (!cancelled) {
        answer(id, std::move(body));
    }
}

void JSONRPCDispatcher::answer(const json& id, json body, const Batch& batch) {
    if (batch) {
        batch->add(reply(id, std::move(body)));
    } else {
        // error_handler_t::replace substitutes invalid UTF-8 in strings instead of throwing during
        // dump.
        send_(reply(id, std::move(body)).dump(-1, ' ', false, json::error_handler_t::replace));
    }
}
