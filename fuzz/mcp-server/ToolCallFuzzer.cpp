// Arbitrary JSON as the params of "tools/call": every outcome must be a tool result or a protocol
// error, and only validated vectors within the command language's limits reach the executor.
#include "MCP/QuorvelTools.h"
#include "mcp-server/MCPProtocolError.h"
#include "mcp-server/MCPToolHandler.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace {

class CheckingExecutor : public OperationExecutor {
public:
    Result execute(const std::vector<std::string>& arguments,
                   const CallCancellation& = CallCancellation::none()) override {
        if (arguments.empty() || arguments.size() > 16) {
            std::abort();
        }
        for (const auto& argument : arguments) {
            if (argument.size() > 4096 || argument.find('\0') != std::string::npos) {
                std::abort();
            }
        }
        return {true, ""};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CheckingExecutor executor;
    static const MCPToolHandler tools(QuorvelMCP::tools(), executor);
    // The dispatcher refuses deeper messages before they reach a handler.
    if (std::count(data, data + size, '[') + std::count(data, data + size, '{') > 64) {
        return 0;
    }
    const auto params = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!params.is_object()) {
        return 0;
    }
    try {
        const auto result = tools.call(params);
        if (!result.contains("isError")) {
            std::abort();
        }
    } catch (const MCPProtocolError& error) {
        if (error.code() != -32602 && error.code() != -32603) {
            std::abort();
        }
    }
    return 0;
}
