#include "MCP/QuorvelMCP.h"

#include "MCP/QuorvelTools.h"
#include "mcp-server/AppMCPServer.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int QuorvelMCP::main(int argc, char** argv) {
    auto tools = QuorvelMCP::tools();
    try {
        AppMCPServer::run("Quorvel", "dev.tessom.quorvel", "quorvel", std::move(tools),
                          std::vector<std::string>(argv, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "quorvel-mcp: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
