/*
 * Wires the MCP lifecycle onto a JSON-RPC dispatcher whose replies go out through the transport's
 * send(). The constructor registers initialize and ping to run immediately, plus the initialized
 * and cancelled notifications. serve() pumps transport lines into the dispatcher until input ends
 * and then calls finish(), and stop() cancels every call. initialize() negotiates the protocol
 * version and switches batch support for the session.
 */
#include "mcp-server/MCPServer.h"

#include "mcp-server/MCPProtocolError.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

using nlohmann::json;

const std::vector<std::string>& MCPServer::supportedProtocolVersions() {
    static const std::vector<std::string> versions{"2024-11-05", "2025-03-26", "2025-06-18",
                                                   "2025-11-25"};
    return versions;
}

MCPServer::MCPServer(MCPServerIdentity identity, json capabilities, MCPStdioTransport& transport)
    : identity_(std::move(identity)), capabilities_(std::move(capabilities)), transport_(transport),
      dispatcher_([&transport](const std::string& message) { transport.send(message); }) {
    dispatcher_.onRequest(
        "initialize",
        [this](const json& params, const CallCancellation&) { return initialize(params); },
        JSONRPCDispatcher::Cancellation::ignored, JSONRPCDispatcher::Execution::immediate);
    dispatcher_.onRequest(
        "ping", [](const json&, const CallCancellation&) { return json::object(); },
        JSONRPCDispatcher::Cancellation::allowed, JSONRPCDispatcher::Execution::immediate);
    dispatcher_.onNotification("notifications/initialized", [](const json&) {});
    dispatcher_.onNotification("notifications/cancelled", [this](const json& params) {
        // A cancellation without an object or a requestId is dropped silently, since a
        // notification gets no reply.
        if (params.is_object() && params.contains("requestId")) {
            dispatcher_.cancel(params["requestId"]);
        }
    });
}

void MCPServer::onRequest(std::string method, JSONRPCDispatcher::RequestHandler handler,
                          JSONRPCDispatcher::Execution execution) {
    // Every method the caller registers can be cancelled; only the execution mode is the caller's
    // choice, queued by default.
    dispatcher_.onRequest(std::move(method), std::move(handler),
                          JSONRPCDispatcher::Cancellation::allowed, execution);
}

void MCPServer::serve() {
    transport_.run({[this](std::string_view message) { dispatcher_.receive(message); },
                    [this] { dispatcher_.receiveOversized(); }});
    dispatcher_.finish();
}

void MCPServer::stop() {
    dispatcher_.cancelAll();
}

json MCPServer::initialize(const json& params) {
    const auto requested = params.find("protocolVersion");
    // find() on params that are not an object yields end(), so such params fail here too.
    if (requested == params.end() || !requested->is_string()) {
        throw MCPProtocolError::invalidParams("protocolVersion must be a string");
    }
    const auto& versions = supportedProtocolVersions();
    const auto& version = requested->get_ref<const std::string&>();
    const bool supported = std::ranges::find(versions, version) != versions.end();
    // An unlisted request such as "2023-01-01" is answered with the newest listed version,
    // "2025-11-25", and batches are then refused.
    const std::string& negotiated = supported ? version : versions.back();
    // 2025-03-26 requires servers to take batches; the revisions before and after have none.
    dispatcher_.acceptBatches(negotiated == "2025-03-26");
    return {{"protocolVersion", negotiated},
            {"capabilities", capabilities_},
            {"serverInfo", {{"name", identity_.name}, {"version", identity_.version}}},
            {"instructions", identity_.instructions}};
}
