/*
 * Runs the MCP server under the app's display name and both of its bundle identifiers, with the
 * tool list and the command line passed on as strings. A std::exception from it is printed on
 * standard error behind the command's name and gives status 1.
 */
#include "MCP/QuorvelMCP.h"

#include "MCP/QuorvelTools.h"
#include "mcp-server/AppMCPServer.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The app's own bundle, and the one its sandboxed build carries.
const std::vector<std::string> bundleIdentifiers = {"dev.tessom.quorvel",
                                                    "dev.tessom.quorvel.sandbox"};

} // namespace

int QuorvelMCP::main(int argc, char** argv) {
    auto tools = QuorvelMCP::tools();
    try {
        AppMCPServer::run("Quorvel", bundleIdentifiers, "quorvel", std::move(tools),
                          std::vector<std::string>(argv, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "quorvel-mcp: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
