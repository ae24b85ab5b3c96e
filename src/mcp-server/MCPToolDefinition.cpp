/*
 * Builds a tool's MCP descriptor from its argument list and checks a call's argument map against
 * the same list. The advertised schema and the enforced rules thus come from one table, and
 * confirmed() is the guard that destructive command functions call.
 */
#include "mcp-server/MCPToolDefinition.h"

#include "mcp-server/MCPProtocolError.h"
#include "mcp-server/MCPTools.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

const nlohmann::json& emptyMap() {
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

} // namespace

nlohmann::json MCPToolDefinition::tool() const {
    auto properties = nlohmann::json::object();
    auto required = nlohmann::json::array();
    for (const auto& argument : arguments) {
        // Arguments are keyed by name, so a duplicate name keeps only the last schema but appears
        // twice in "required".
        properties[argument.name] = argument.schema();
        if (argument.required) {
            required.push_back(argument.name);
        }
    }
    return {{"name", name},
            {"description", description},
            {"inputSchema",
             {{"type", "object"},
              {"properties", properties},
              {"required", required},
              {"additionalProperties", false}}},
            {"annotations",
             {{"readOnlyHint", hints.readOnly},
              {"destructiveHint", hints.destructive},
              {"openWorldHint", hints.external}}}};
}

void MCPToolDefinition::validate(const nlohmann::json& map) const {
    // emptyMap() gives a lasting object for the reference to bind to, so a null map needs no
    // temporary.
    const auto& given = map.is_null() ? emptyMap() : map;
    if (!given.is_object()) {
        // An array or scalar in place of the map is reported as an unknown argument.
        throw MCPProtocolError::invalidParams("Unknown argument");
    }
    for (const auto& item : given.items()) {
        const bool known =
            std::any_of(arguments.begin(), arguments.end(),
                        [&](const MCPArgument& argument) { return argument.name == item.key(); });
        if (!known) {
            throw MCPProtocolError::invalidParams("Unknown argument");
        }
    }
    for (const auto& argument : arguments) {
        const auto found = given.find(argument.name);
        if (found != given.end()) {
            // Arguments are checked in table order, not request order: with a missing required "a"
            // listed before a bad "b", the error is "Missing a".
            argument.check(*found);
        } else if (argument.required) {
            throw MCPProtocolError::invalidParams("Missing " + argument.name);
        }
    }
}

void confirmed(const nlohmann::json& arguments) {
    if (!MCPTools::flag(arguments, "confirm")) {
        throw MCPProtocolError::invalidParams(
            "Ask the user for explicit confirmation, then pass confirm=true.");
    }
}
