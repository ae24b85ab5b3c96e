// Arbitrary bytes on the server's input: cut into lines as long as the server takes, dispatched,
// answered with the MCP lifecycle and the product's tools over an executor that answers at once.
// The queue holds only a few requests, so that a burst of large ones meets the busy answer too.
// Long lines of a shape some parsers take quadratic time over (many empty objects) are among the
// seeds, so a slow reading shows as a slow or timed-out input.
#include "MCP/QuorvelTools.h"
#include "mcp-server/JSONRPCDispatcher.h"
#include "mcp-server/MCPLineSplitter.h"
#include "mcp-server/MCPStdioTransport.h"
#include "mcp-server/MCPToolHandler.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace {

class InstantExecutor : public OperationExecutor {
public:
    Result execute(const std::vector<std::string>& arguments,
                   const CallCancellation& = CallCancellation::none()) override {
        return {!arguments.empty(), arguments.empty() ? "" : arguments.front()};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static InstantExecutor executor;
    static const MCPToolHandler tools(QuorvelMCP::tools(), executor);
    JSONRPCDispatcher dispatcher(
        [](const std::string& message) {
            if (message.find('\n') != std::string::npos) {
                std::abort();
            }
        },
        4 * (4096 + JSONRPCDispatcher::queuedRequestOverhead));
    // Half the inputs run as a session that takes batches.
    dispatcher.acceptBatches(size % 2 == 1);
    dispatcher.onRequest("ping", [](const nlohmann::json&, const CallCancellation&) {
        return nlohmann::json::object();
    });
    dispatcher.onRequest(
        "tools/list", [](const nlohmann::json&, const CallCancellation&) { return tools.list(); });
    dispatcher.onRequest("tools/call",
                         [](const nlohmann::json& params, const CallCancellation& call) {
                             return tools.call(params, call);
                         });
    dispatcher.onNotification("notifications/cancelled",
                              [&dispatcher](const nlohmann::json& params) {
                                  dispatcher.cancel(params.value("requestId", nlohmann::json()));
                              });
    MCPLineSplitter splitter(MCPStdioTransport::maxMessageBytes,
                             {[&](std::string_view line) { dispatcher.receive(line); },
                              [&] { dispatcher.receiveOversized(); }});
    splitter.feed(std::string_view(reinterpret_cast<const char*>(data), size));
    splitter.finish();
    dispatcher.finish();
    return 0;
}
