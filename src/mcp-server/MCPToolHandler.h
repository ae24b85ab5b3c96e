#pragma once

#include "mcp-server/MCPToolDefinition.h"
#include "mcp-server/OperationExecutor.h"

#include <nlohmann/json_fwd.hpp>
#include <vector>

// Serves "tools/list" and "tools/call" from a tool table: a call is looked up by name, its
// arguments validated, turned into one argument vector and carried out by the executor.
class MCPToolHandler {
public:
    MCPToolHandler(std::vector<MCPToolDefinition> tools, OperationExecutor& executor);

    // The whole list in one page; a cursor is ignored.
    nlohmann::json list() const;
    // Throws MCPProtocolError for an unknown tool or bad arguments; a failed operation is a
    // result with "isError" true.
    nlohmann::json call(const nlohmann::json& params,
                        const CallCancellation& call = CallCancellation::none()) const;

private:
    const MCPToolDefinition& find(const nlohmann::json& name) const;

    std::vector<MCPToolDefinition> tools_;
    OperationExecutor& executor_;
};
