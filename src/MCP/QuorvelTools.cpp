/*
 * Builds the MCP tool list: the shared tools for the setting keys, followed by the city and
 * settings-tab tools. Each tool's command turns its JSON arguments into the exact word vector that
 * CommandInterpreter::execute accepts. A word count or spelling changed on one side must therefore
 * change on the other.
 */
#include "MCP/QuorvelTools.h"

#include "mcp-server/MCPTools.h"

#include <nlohmann/json.hpp>
#include <string>

namespace QuorvelMCP {

namespace {

using MCPTools::flag;
using MCPTools::has;
using MCPTools::text;

// These are the eight keys SettingsCommands::set handles: three through its own branches and five
// through setSwitch.
const std::vector<std::string> settingKeys = {"time-format",
                                              "local-indicator",
                                              "separator",
                                              "custom-separator",
                                              "launch-at-login",
                                              "automatic-update-checks",
                                              "automatic-update-downloads",
                                              "agent-access"};

// A nickname in UTF-8 bytes: four for each of the 80 characters the app allows.
constexpr std::size_t nicknameBytes = 320;

// The vector has 3 words, 5 with a nickname, and one more with a pin; a nickname and a pin give
// "cities add ZONE --nickname NAME --pinned".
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

// Builds the two move forms the app accepts: 5 words with --before, otherwise 4 with --last.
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
                         {.readOnly = true}),
        {.name = "cities_search",
         .description = "Search city, country or IANA time zone before adding a clock.",
         .hints = {.readOnly = true},
         .arguments = {{.name = "query", .type = "string", .required = true}},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // Always three words, the form the interpreter answers as a search.
             return {"cities", "search", text(arguments, "query")};
         }},
        {.name = "cities_add",
         .description = "Add an IANA time zone with an optional nickname and pin.",
         .arguments = {{.name = "time_zone", .type = "string", .required = true},
                       {.name = "nickname", .type = "string", .maxBytes = nicknameBytes},
                       {.name = "pinned", .type = "boolean"}},
         .command = addCity},
        {.name = "cities_rename",
         .description = "Give a saved clock a personal nickname.",
         .arguments =
             {MCPTools::id,
              {.name = "name", .type = "string", .required = true, .maxBytes = nicknameBytes}},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // The name is passed as written; the app counts it and the store trims it.
             return {"cities", "rename", text(arguments, "id"), text(arguments, "name")};
         }},
        {.name = "cities_reset_name",
         .description = "Reset a clock nickname to its city name.",
         .arguments = {MCPTools::id},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // "--reset" is the word the rename command treats as clearing the nickname.
             return {"cities", "rename", text(arguments, "id"), "--reset"};
         }},
        {.name = "cities_remove",
         .description = "Remove one saved city after explicit user confirmation.",
         .hints = {.destructive = true},
         .arguments = {MCPTools::id, MCPTools::confirm},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // The confirmation check is called before the words are returned.
             confirmed(arguments);
             return {"cities", "remove", text(arguments, "id")};
         }},
        {.name = "cities_pin",
         .description = "Show or hide a clock in the menu bar.",
         .arguments = {MCPTools::id, {.name = "pinned", .type = "boolean", .required = true}},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // The boolean becomes the exact "true" or "false" that pin requires.
             return {"cities", "pin", text(arguments, "id"),
                     flag(arguments, "pinned") ? "true" : "false"};
         }},
        {.name = "cities_move",
         .description = "Move a city before another ID, or omit before_id to move it to the end.",
         .arguments = {MCPTools::id, {.name = "before_id", .type = "string"}},
         .command = moveCity},
        {.name = "cities_recover",
         .description = "Only for damaged storage: retain a recovery copy and start an empty "
                        "city list after explicit confirmation.",
         .hints = {.destructive = true},
         .arguments = {MCPTools::confirm},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // As with removal, the check comes before the fixed three-word form that recovery
             // requires.
             confirmed(arguments);
             return {"cities", "recover", "--confirm"};
         }},
        {.name = "settings_open_tab",
         .description = "Open a particular native Settings tab.",
         .arguments = {{.name = "tab",
                        .type = "string",
                        .required = true,
                        .choices = {"Cities", "Menu bar", "General"}}},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // The tab choices are the three that AppCommands::isSettingsTab accepts; any other
             // word would be refused as an unknown command.
             return {"app", "settings", text(arguments, "tab")};
         }},
    };
}

} // namespace

std::vector<MCPToolDefinition> tools() {
    // The shared tools come first and the city tools are moved onto the end, so the list keeps
    // that order.
    auto list = MCPTools::common(settingKeys);
    auto own = cityTools();
    list.insert(list.end(), std::make_move_iterator(own.begin()),
                std::make_move_iterator(own.end()));
    return list;
}

} // namespace QuorvelMCP
