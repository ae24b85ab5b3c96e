#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// A launch that must not serve; the message is for standard error.
class MCPLaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The checks that bind a server process to one installed app bundle, before any MCP traffic.
struct MCPLaunchCheck {
    static constexpr const char* wrongBundleMessage =
        "Use the MCP server bundled with the matching installed app.";
    static constexpr const char* missingServerMessage =
        "The matching app's MCP helper is missing. Reinstall an MCP-enabled release.";
    static constexpr const char* handOverFailedMessage =
        "Could not start the installed app's MCP helper.";

    std::filesystem::path appBundle;
    // The bundle's own server, links resolved.
    std::filesystem::path bundleServer;
    // True when this process is not that server and must replace itself with it.
    bool handOver = false;
    // The bundle's CFBundleShortVersionString, else "1.0".
    std::string version;

    // `commandLine` as main received it; the bundle must carry one of `bundleIdentifiers` and
    // hold its server as Contents/Helpers/<cliName>-mcp. Throws MCPLaunchError.
    static MCPLaunchCheck run(const std::vector<std::string>& commandLine,
                              const std::vector<std::string>& bundleIdentifiers,
                              const std::string& cliName);
    // argv[0] with links resolved; the running executable when it names no path.
    static std::filesystem::path ownPath(const std::string& argument0);
};
