#pragma once

#include "mcp-server/MCPToolDefinition.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// The whole server program: launch checks, the hand-over to the app bundle's own server, then
// MCP over standard input and output with the tool table, until the client closes the input.
namespace AppMCPServer {

// Serves as `name` for an app bundle that carries one of `bundleIdentifiers` and whose helper is
// Contents/Helpers/<cliName>. Returns once the connection has ended. Throws std::runtime_error
// with the message for standard error when the launch fails; never returns when the process
// hands over.
void run(const std::string& name, const std::vector<std::string>& bundleIdentifiers,
         const std::string& cliName, std::vector<MCPToolDefinition> tools,
         const std::vector<std::string>& commandLine);

std::string instructions(const std::string& name);
nlohmann::json capabilities();

} // namespace AppMCPServer
