/*
 * Defines the tool table shared by every product and the readers its commands use on arguments.
 * Each tool pairs a name, description and hints with a command that turns validated JSON arguments
 * into the argument vector the executor runs. Tools built with simple ignore their arguments and
 * answer a fixed vector captured when the table is made. settings_set, updates_install and
 * app_quit build their vectors from the arguments with text, after confirmed where a confirmation
 * is required.
 */
#include "mcp-server/MCPTools.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace MCPTools {

const MCPArgument id{.name = "id",
                     .type = "string",
                     .required = true,
                     .description = "Stable ID returned by a list or create tool."};
const MCPArgument confirm{.name = "confirm",
                          .type = "boolean",
                          .required = true,
                          .description = "True only after explicit user confirmation."};

MCPToolDefinition simple(std::string name, std::string description, MCPArgumentVector vector,
                         MCPToolHints hints) {
    // The vector is moved into the lambda once, so every call of the command returns a copy of the
    // same fixed vector, e.g. {"status"} for app_status.
    return {.name = std::move(name),
            .description = std::move(description),
            .hints = hints,
            .command = [vector = std::move(vector)](const nlohmann::json&) { return vector; }};
}

std::vector<MCPToolDefinition> common(const std::vector<std::string>& settingKeys) {
    // The order here is the list order. Only settings_set, updates_install and app_quit declare
    // arguments; every other tool takes none.
    return {
        simple("app_status", "Read app and local-access status. Does not expose credentials.",
               {"status"}, {.readOnly = true}),
        simple("settings_get", "Read preferences and their supported values.", {"settings", "get"},
               {.readOnly = true}),
        {.name = "settings_set",
         .description = "Change one native preference. Read settings_get first. Disabled access "
                        "must be re-enabled manually in Settings.",
         .arguments = {{.name = "key", .type = "string", .required = true, .choices = settingKeys},
                       {.name = "value",
                        .type = "string",
                        .required = true,
                        .description = "Use the native value returned by settings_get; booleans "
                                       "are the strings true or false."}},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // Validation has already run, so both values are strings; e.g. key "theme" and value
             // "dark" give {"settings", "set", "theme", "dark"}.
             return {"settings", "set", text(arguments, "key"), text(arguments, "value")};
         }},
        simple("settings_open", "Open native app Settings.", {"app", "settings"}, {}),
        simple("updates_status", "Read the current update state and offered version.",
               {"updates", "status"}, {.readOnly = true}),
        simple("updates_check", "Check the app's signed update feed using the normal update flow.",
               {"updates", "check"}, {.external = true}),
        {.name = "updates_install",
         .description = "Install the exact offered signed update and relaunch. Discover the "
                        "offered version first and obtain user confirmation.",
         .hints = {.destructive = true, .external = true},
         .arguments = {{.name = "version", .type = "string", .required = true}, confirm},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // The confirmation check runs first, before any vector is built.
             confirmed(arguments);
             return {"updates", "install", text(arguments, "version")};
         }},
        simple("updates_cancel", "Cancel the update if its current phase permits it.",
               {"updates", "cancel"}, {}),
        simple("updates_dismiss", "Dismiss the native update-result dialog.",
               {"updates", "dismiss"}, {}),
        {.name = "app_quit",
         .description = "Save and quit this app after user confirmation.",
         .hints = {.destructive = true},
         .arguments = {confirm},
         .command = [](const nlohmann::json& arguments) -> MCPArgumentVector {
             // As for updates_install, the confirmation check comes before the vector.
             confirmed(arguments);
             return {"app", "quit"};
         }},
    };
}

std::string text(const nlohmann::json& arguments, const std::string& name) {
    // nlohmann's find returns end() on a value that is not an object, so null or array arguments
    // also read as an empty string.
    const auto found = arguments.find(name);
    return found != arguments.end() && found->is_string() ? found->get<std::string>()
                                                          : std::string();
}

bool flag(const nlohmann::json& arguments, const std::string& name) {
    const auto found = arguments.find(name);
    // A key holding the string "true" is not a boolean and reads as false.
    return found != arguments.end() && found->is_boolean() && found->get<bool>();
}

bool has(const nlohmann::json& arguments, const std::string& name) {
    // Arguments that are not an object hold no key at all.
    return arguments.is_object() && arguments.contains(name);
}

} // namespace MCPTools
