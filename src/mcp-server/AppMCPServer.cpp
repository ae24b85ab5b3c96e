#include "mcp-server/AppMCPServer.h"

#include "mcp-server/MCPLaunchCheck.h"
#include "mcp-server/MCPServer.h"
#include "mcp-server/MCPToolHandler.h"
#include "mcp-server/NativeOperationExecutor.h"
#include "mcp-server/TerminationWatch.h"

#include <csignal>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unistd.h>
#include <utility>

using nlohmann::json;

namespace {

[[noreturn]] void handOver(const std::filesystem::path& server) {
    const std::string path = server.string();
    char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), arguments);
    throw MCPLaunchError(MCPLaunchCheck::handOverFailedMessage);
}

// Standard output carries only protocol messages: the protocol gets a private copy of it and
// descriptor 1 is pointed at standard error, so a stray write from any library cannot corrupt the
// stream. The copy is not inherited by the helpers the executor starts.
int takeProtocolOutput() {
    const int output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (output < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        throw std::runtime_error("Could not take over standard output.");
    }
    return output;
}

} // namespace

namespace AppMCPServer {

std::string instructions(const std::string& name) {
    return "Control only this installed app through its named MCP tools. "
           "Start with app_status and discovery. "
           "Use stable returned IDs. "
           "Ask before destructive actions or installing updates. "
           "If local access is switched off in the app, tell the user to enable it in " +
           name +
           "'s settings instead of working around it. "
           "Never read or edit the app's database, preferences or credentials directly.";
}

json capabilities() {
    return {{"tools", {{"listChanged", false}}}};
}

void run(const std::string& name, const std::vector<std::string>& bundleIdentifiers,
         const std::string& cliName, std::vector<MCPToolDefinition> tools,
         const std::vector<std::string>& commandLine) {
    const auto launch = MCPLaunchCheck::run(commandLine, bundleIdentifiers, cliName);
    if (launch.handOver) {
        handOver(launch.bundleServer);
    }
    // A client that closes its end early must not kill the process before the calls under way end.
    std::signal(SIGPIPE, SIG_IGN);
    NativeOperationExecutor executor(launch.appBundle, cliName);
    MCPToolHandler toolHandler(std::move(tools), executor);
    MCPStdioTransport transport(STDIN_FILENO, takeProtocolOutput());
    MCPServer server({name, launch.version, instructions(name)}, capabilities(), transport);
    server.onRequest(
        "tools/list",
        [&toolHandler](const json&, const CallCancellation&) { return toolHandler.list(); },
        JSONRPCDispatcher::Execution::immediate);
    server.onRequest("tools/call",
                     [&toolHandler](const json& params, const CallCancellation& call) {
                         return toolHandler.call(params, call);
                     });
    const TerminationWatch termination([&server] { server.stop(); });
    server.serve();
}

} // namespace AppMCPServer
