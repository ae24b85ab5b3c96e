#pragma once

#include "mcp-server/JSONRPCDispatcher.h"
#include "mcp-server/MCPStdioTransport.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct MCPServerIdentity {
    std::string name;
    std::string version;
    std::string instructions;
};

// The MCP lifecycle over one transport: "initialize" with version negotiation, "ping", the
// initialized and cancelled notifications. JSON-RPC batches are taken in sessions of the one
// revision that has them. The methods of the offered features (tools) are
// registered by the caller; the capabilities say which ones the client may use.
class MCPServer {
public:
    // Oldest first; the last one is offered to clients that ask for a version not listed.
    static const std::vector<std::string>& supportedProtocolVersions();

    MCPServer(MCPServerIdentity identity, nlohmann::json capabilities,
              MCPStdioTransport& transport);

    void onRequest(std::string method, JSONRPCDispatcher::RequestHandler handler,
                   JSONRPCDispatcher::Execution execution = JSONRPCDispatcher::Execution::queued);
    // Serves until the end of input; then the calls still waiting for their turn are answered at
    // once without running, since nobody may be left to read their answers, and the call at work
    // (the first one, when a client sent one call and closed) finishes.
    void serve();
    // Stops every call, waiting or under way (from another thread), and returns once the one
    // under way has ended.
    void stop();

private:
    nlohmann::json initialize(const nlohmann::json& params);

    MCPServerIdentity identity_;
    nlohmann::json capabilities_;
    MCPStdioTransport& transport_;
    JSONRPCDispatcher dispatcher_;
};
