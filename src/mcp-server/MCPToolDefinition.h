#pragma once

#include "mcp-server/MCPArgument.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// An argument vector of the command language: what the executor hands to the helper.
using MCPArgumentVector = std::vector<std::string>;

// Turns a validated argument map (a JSON object) into one argument vector. May throw
// MCPProtocolError, in practice only through `confirmed()`.
using MCPCommand = std::function<MCPArgumentVector(const nlohmann::json& arguments)>;

// What a client may assume of a tool's effects, sent as its annotations. A table names the ones
// that hold: `{.readOnly = true}`.
struct MCPToolHints {
    // Changes nothing.
    bool readOnly = false;
    // May remove or end something for good.
    bool destructive = false;
    // Reaches outside this computer.
    bool external = false;
};

// One tool the server offers, built with designated initialisers. Immutable once built; every
// member function is safe to call from several threads at once.
struct MCPToolDefinition {
    // Every member has a default, so a table names only what differs from it.
    std::string name{};
    std::string description{};
    MCPToolHints hints{};
    std::vector<MCPArgument> arguments{};
    MCPCommand command{};

    // The MCP tool descriptor: name, description, inputSchema and annotations.
    nlohmann::json tool() const;
    // Accepts the call's argument map (an object; null counts as the empty map) or throws the
    // first MCPProtocolError found: unknown keys first, then each argument in order.
    void validate(const nlohmann::json& arguments) const;
};

// Succeeds only when the map holds "confirm" with the boolean true; otherwise throws invalid
// params. Command functions of destructive tools call it before building their vector.
void confirmed(const nlohmann::json& arguments);
