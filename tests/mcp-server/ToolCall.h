#pragma once

#include "mcp-server/MCPProtocolError.h"
#include "mcp-server/MCPToolDefinition.h"

#include <ostream>
#include <variant>

inline void PrintTo(const MCPProtocolError& error, std::ostream* out) {
    *out << error.message();
}

inline MCPProtocolError invalid(const std::string& detail) {
    return MCPProtocolError::invalidParams(detail);
}

// What the server does with a call: validation, then the command function. Either the argument
// vector or the protocol error that ended the call.
using ToolCallOutcome = std::variant<MCPArgumentVector, MCPProtocolError>;

inline ToolCallOutcome callTool(const MCPToolDefinition& tool, const nlohmann::json& arguments) {
    try {
        tool.validate(arguments);
        return tool.command(arguments);
    } catch (const MCPProtocolError& error) {
        return error;
    }
}
