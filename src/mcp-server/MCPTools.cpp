#include "mcp-server/MCPTools.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace MCPTools {

const MCPArgument id{"id", "string", true,
                     {},   4096,     "Stable ID returned by a list or create tool."};
const MCPArgument confirm{"confirm", "boolean", true,
                          {},        4096,      "True only after explicit user confirmation."};

MCPToolDefinition simple(std::string name, std::string description, MCPArgumentVector vector,
                         bool readOnly, bool destructive, bool external) {
    return {std::move(name),
            std::move(description),
            readOnly,
            destructive,
            external,
            {},
            [vector = std::move(vector)](const nlohmann::json&) { return vector; }};
}

std::vector<MCPToolDefinition> common(const std::vector<std::string>& settingKeys) {
    return {
        simple("app_status", "Read app and local-access status. Does not expose credentials.",
               {"status"}, true, false, false),
        simple("settings_get", "Read preferences and their supported values.", {"settings", "get"},
               true, false, false),
        {"settings_set",
         "Change one native preference. Read settings_get first. Disabled access must be "
         "re-enabled manually in Settings.",
         false,
         false,
         false,
         {{"key", "string", true, settingKeys, 4096, ""},
          {"value",
           "string",
           true,
           {},
           4096,
           "Use the native value returned by settings_get; booleans are the strings true or "
           "false."}},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             return {"settings", "set", text(arguments, "key"), text(arguments, "value")};
         }},
        simple("settings_open", "Open native app Settings.", {"app", "settings"}, false, false,
               false),
        simple("updates_status", "Read the current update state and offered version.",
               {"updates", "status"}, true, false, false),
        simple("updates_check", "Check the app's signed update feed using the normal update flow.",
               {"updates", "check"}, false, false, true),
        {"updates_install",
         "Install the exact offered signed update and relaunch. Discover the offered version "
         "first and obtain user confirmation.",
         false,
         true,
         true,
         {{"version", "string", true, {}, 4096, ""}, confirm},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             confirmed(arguments);
             return {"updates", "install", text(arguments, "version")};
         }},
        simple("updates_cancel", "Cancel the update if its current phase permits it.",
               {"updates", "cancel"}, false, false, false),
        simple("updates_dismiss", "Dismiss the native update-result dialog.",
               {"updates", "dismiss"}, false, false, false),
        {"app_quit",
         "Save and quit this app after user confirmation.",
         false,
         true,
         false,
         {confirm},
         [](const nlohmann::json& arguments) -> MCPArgumentVector {
             confirmed(arguments);
             return {"app", "quit"};
         }},
    };
}

std::string text(const nlohmann::json& arguments, const std::string& name) {
    const auto found = arguments.find(name);
    return found != arguments.end() && found->is_string() ? found->get<std::string>()
                                                          : std::string();
}

bool flag(const nlohmann::json& arguments, const std::string& name) {
    const auto found = arguments.find(name);
    return found != arguments.end() && found->is_boolean() && found->get<bool>();
}

bool has(const nlohmann::json& arguments, const std::string& name) {
    return arguments.is_object() && arguments.contains(name);
}

} // namespace MCPTools
