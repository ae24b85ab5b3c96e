/*
 * Builds the JSON-RPC 2.0 client requests that the tests and benchmarks send to the server.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Client messages as the tests and benchmarks send them.
inline nlohmann::json mcpRequest(const nlohmann::json& id, const std::string& method,
                                 const nlohmann::json& params = nlohmann::json::object()) {
    // params defaults to an empty object, so every request carries a params member.
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

inline nlohmann::json mcpInitialize(const nlohmann::json& version, const nlohmann::json& id = 1) {
    // Asks for protocol `version`, declares no capabilities, and names the test client.
    return mcpRequest(id, "initialize",
                      {{"protocolVersion", version},
                       {"capabilities", nlohmann::json::object()},
                       {"clientInfo", {{"name", "quorvel-test"}, {"version", "1"}}}});
}
