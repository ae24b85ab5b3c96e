/*
 * Serves tool listing and tool calls over a fixed set of definitions. list() gathers their
 * descriptors. call() finds the tool by name, validates its arguments, builds the argument vector
 * and hands it to the executor. The outcome comes back as one text content item.
 */
#include "mcp-server/MCPToolHandler.h"

#include "mcp-server/MCPProtocolError.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

using nlohmann::json;

MCPToolHandler::MCPToolHandler(std::vector<MCPToolDefinition> tools, OperationExecutor& executor)
    : tools_(std::move(tools)), executor_(executor) {}

json MCPToolHandler::list() const {
    json descriptors = json::array();
    for (const auto& tool : tools_) {
        descriptors.push_back(tool.tool());
    }
    return {{"tools", std::move(descriptors)}};
}

json MCPToolHandler::call(const json& params, const CallCancellation& call) const {
    // A missing name becomes JSON null, which equals no tool's name, so it is reported as an
    // unknown tool like a wrong name.
    const auto& tool = find(params.value("name", json()));
    json arguments = params.value("arguments", json::object());
    if (arguments.is_null()) {
        arguments = json::object();
    }
    tool.validate(arguments);
    const auto result = executor_.execute(tool.command(arguments), call);
    // A command that fails is reported inside the result with isError true, not as a JSON-RPC
    // error.
    return {{"content", json::array({{{"type", "text"}, {"text", result.text}}})},
            {"isError", !result.success}};
}

const MCPToolDefinition& MCPToolHandler::find(const json& name) const {
    const auto tool = std::ranges::find_if(
        tools_, [&name](const MCPToolDefinition& candidate) { return name == candidate.name; });
    if (tool == tools_.end()) {
        throw MCPProtocolError::invalidParams("Unknown tool");
    }
    return *tool;
}
