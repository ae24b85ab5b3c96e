#include "MCP/QuorvelTools.h"

#include "mcp-server/MCPTools.h"

#include <nlohmann/json.hpp>
#include <string>

namespace QuorvelMCP {

namespace {

using MCPTools::flag;
using MCPTools::has;
using MCPTools::text;

const std::vector<std::string> settingKeys = {"time-format",
                                              "local-indicator",
                                              "separator",
                                              "custom-separator",
                                              "launch-at-login",
                                              "automatic-update-checks",
                                              "automatic-update-downloads",
                                              "agent-access"};

MCPArgument string(std::string name, bool required, std::size_t maxBytes = 4096,
                   std::vector<std::string> choices = {}) {
    return {std::move(name), "string", required, std::move(choices), maxBytes, ""};
}

MCPArgument boolean(std::string name, bool required) {
    return {std::move(name), "boolean", required, {}, 4096, ""};
}

MCPArgumentVector addCity(const nlohmann::json& arguments) {
    MCPArgumentVector vector = {"cities", "add", text(arguments, "time_zone")};
    if (has(arguments, "nickname")) {
        vector.insert(vector.end(), {"--nickname", text(arguments, "nickname")});
    }
    if (flag(arguments, "pinned")) {
        vector.push_back("--pinned");
    }
    return vector;
}

MCPArgumentVector moveCity(const nlohmann::json& arguments) {
    MCPArgumentVector vector = {"cities", "move", text(arguments, "id")};
    if (has(arguments, "before_id")) {
        vector.insert(vector.end(), {"--before", text(arguments, "before_id")});
    } else {
        vector.push_back("--last");
    }
    return vector;
}

std::vector<MCPToolDefinition> cityTools() {
    return {
        MCPTools::simple("cities_list", "List saved cities and stable IDs.", {"cities", "list"},
                         true, false, false),
        {"cities_search",
         "Search city, country or IANA time zone before adding a clock.",
         true,
         false,
         false,
         {string("query", true)},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             return {"cities", "search", text(arguments, "query")};
         }},
        {"cities_add",
         "Add an IANA time zone with an optional nickname and pin.",
         false,
         false,
         false,
         {string("time_zone", true), string("nickname", false, 320), boolean("pinned", false)},
         addCity},
        {"cities_rename",
         "Give a saved clock a personal nickname.",
         false,
         false,
         false,
         {MCPTools::id, string("name", true, 320)},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             return {"cities", "rename", text(arguments, "id"), text(arguments, "name")};
         }},
        {"cities_reset_name",
         "Reset a clock nickname to its city name.",
         false,
         false,
         false,
         {MCPTools::id},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             return {"cities", "rename", text(arguments, "id"), "--reset"};
         }},
        {"cities_remove",
         "Remove one saved city after explicit user confirmation.",
         false,
         true,
         false,
         {MCPTools::id, MCPTools::confirm},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             confirmed(arguments);
             return {"cities", "remove", text(arguments, "id")};
         }},
        {"cities_pin",
         "Show or hide a clock in the menu bar.",
         false,
         false,
         false,
         {MCPTools::id, boolean("pinned", true)},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             return {"cities", "pin", text(arguments, "id"),
                     flag(arguments, "pinned") ? "true" : "false"};
         }},
        {"cities_move",
         "Move a city before another ID, or omit before_id to move it to the end.",
         false,
         false,
         false,
         {MCPTools::id, string("before_id", false)},
         moveCity},
        {"cities_recover",
         "Only for damaged storage: retain a recovery copy and start an empty city list after "
         "explicit confirmation.",
         false,
         true,
         false,
         {MCPTools::confirm},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             confirmed(arguments);
             return {"cities", "recover", "--confirm"};
         }},
        {"settings_open_tab",
         "Open a particular native Settings tab.",
         false,
         false,
         false,
         {string("tab", true, 4096, {"Cities", "Menu bar", "General"})},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             return {"app", "settings", text(arguments, "tab")};
         }},
    };
}

} // namespace

std::vector<MCPToolDefinition> tools() {
    auto list = MCPTools::common(settingKeys);
    auto own = cityTools();
    list.insert(list.end(), std::make_move_iterator(own.begin()),
                std::make_move_iterator(own.end()));
    return list;
}

} // namespace QuorvelMCP
