#pragma once

#include "mcp-server/MCPToolDefinition.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// The building blocks shared by every product that uses this server.
namespace MCPTools {

// {"id", string, required}: a stable ID returned by a list or create tool.
extern const MCPArgument id;
// {"confirm", boolean, required}: true only after explicit user confirmation.
extern const MCPArgument confirm;

// A tool without arguments whose command always answers `vector`.
MCPToolDefinition simple(std::string name, std::string description, MCPArgumentVector vector,
                         MCPToolHints hints);

// The ten shared tools (status, settings, updates, quit), in list order. `settingKeys` become the
// choices of settings_set's "key".
std::vector<MCPToolDefinition> common(const std::vector<std::string>& settingKeys);

// Readers for command functions, which run after validation: the string or boolean under `name`,
// or "" / false where the key is absent or holds another type.
std::string text(const nlohmann::json& arguments, const std::string& name);
bool flag(const nlohmann::json& arguments, const std::string& name);
// Whether the map holds the key at all, whatever its value.
bool has(const nlohmann::json& arguments, const std::string& name);

} // namespace MCPTools
