/*
 * Tests MCPToolHandler, which validates tool-call params, builds an argument vector and passes it
 * to an OperationExecutor. RecordingExecutor captures each vector the handler builds and returns a
 * fixed Result. Each CallCase can therefore state both the vector that must reach the executor and
 * the protocol error that must be raised instead; an empty vector means the call is refused before
 * execution. Other tests check that a failed Result becomes an isError content result, and that
 * list() returns every descriptor in one page with no cursor.
 */
#include "mcp-server/MCPToolHandler.h"

#include "mcp-server/MCPProtocolError.h"
#include "mcp-server/MCPTools.h"

#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Stands in for the helper process: records each vector and answers with a fixed result.
class RecordingExecutor : public OperationExecutor {
public:
    // The same answer is returned for every call, whatever the arguments.
    explicit RecordingExecutor(Result answer) : answer_(std::move(answer)) {}
    Result execute(const std::vector<std::string>& arguments,
                   const CallCancellation& = CallCancellation::none()) override {
        // Serializes appends to vectors when execute runs on several threads.
        std::lock_guard lock(mutex_);
        vectors.push_back(arguments);
        return answer_;
    }
    std::vector<std::vector<std::string>> vectors;

private:
    Result answer_;
    std::mutex mutex_;
};

std::vector<MCPToolDefinition> sampleTools() {
    // Built from a one-item list holding time-format, the key the settings_set cases pass.
    return MCPTools::common({"time-format"});
}

struct CallCase {
    const char* name;
    json params;
    std::vector<std::string> vector; // empty: refused before the executor
    std::string error;
};

void PrintTo(const CallCase& value, std::ostream* out) {
    *out << value.name;
}

class ToolCallTest : public testing::TestWithParam<CallCase> {};

TEST_P(ToolCallTest, ValidatesBuildsAndExecutes) {
    // A successful Result's text becomes a single text content item with isError false, which the
    // success branch checks.
    RecordingExecutor executor({true, "{\"ok\":true}"});
    MCPToolHandler handler(sampleTools(), executor);
    const auto& call = GetParam();
    try {
        const auto result = handler.call(call.params);
        EXPECT_TRUE(call.error.empty()) << "expected " << call.error;
        EXPECT_EQ(result, (json{{"content", {{{"type", "text"}, {"text", "{\"ok\":true}"}}}},
                                {"isError", false}}));
    } catch (const MCPProtocolError& error) {
        EXPECT_EQ(error.message(), call.error);
    }
    // Success must record exactly one vector and a refusal none, so a refused call must never
    // reach the executor.
    const std::vector<std::vector<std::string>> expected =
        call.vector.empty() ? std::vector<std::vector<std::string>>{}
                            : std::vector<std::vector<std::string>>{call.vector};
    EXPECT_EQ(executor.vectors, expected);
}

// The cases show the following rules. Null arguments act like absent ones. An empty value string
// is kept as its own element. Tool names match case-sensitively. A missing or non-string name is
// reported as Unknown tool. app_quit reaches the executor only with confirm set to true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolCallTest,
    testing::Values(
        CallCase{"NoArguments", {{"name", "app_status"}}, {"status"}, ""},
        CallCase{"NullArguments", {{"name", "app_status"}, {"arguments", nullptr}}, {"status"}, ""},
        CallCase{"EmptyValueKept",
                 {{"name", "settings_set"}, {"arguments", {{"key", "time-format"}, {"value", ""}}}},
                 {"settings", "set", "time-format", ""},
                 ""},
        CallCase{"UnknownTool", {{"name", "nope"}}, {}, "Invalid params: Unknown tool"},
        CallCase{
            "NameMatchedExactly", {{"name", "App_Status"}}, {}, "Invalid params: Unknown tool"},
        CallCase{"NameMissing", json::object(), {}, "Invalid params: Unknown tool"},
        CallCase{"NameNotText", {{"name", 3}}, {}, "Invalid params: Unknown tool"},
        CallCase{"UnknownArgument",
                 {{"name", "app_status"}, {"arguments", {{"x", 1}}}},
                 {},
                 "Invalid params: Unknown argument"},
        CallCase{"MissingArgument",
                 {{"name", "settings_set"}, {"arguments", {{"key", "time-format"}}}},
                 {},
                 "Invalid params: Missing value"},
        CallCase{"ConfirmationRefused",
                 {{"name", "app_quit"}, {"arguments", {{"confirm", false}}}},
                 {},
                 "Invalid params: Ask the user for explicit confirmation, then pass confirm=true."},
        CallCase{"Confirmed",
                 {{"name", "app_quit"}, {"arguments", {{"confirm", true}}}},
                 {"app", "quit"},
                 ""}),
    [](const auto& info) { return info.param.name; });

TEST(ToolHandlerTest, FailedOperationIsAnErrorResult) {
    RecordingExecutor executor({false, "App operation timed out."});
    MCPToolHandler handler(sampleTools(), executor);
    EXPECT_EQ(handler.call({{"name", "updates_check"}}),
              (json{{"content", {{{"type", "text"}, {"text", "App operation timed out."}}}},
                    {"isError", true}}));
}

TEST(ToolHandlerTest, ListsEveryDescriptorInOrderInOnePage) {
    RecordingExecutor executor({true, ""});
    const auto tools = sampleTools();
    MCPToolHandler handler(tools, executor);
    // The result has one key, tools, so there is no cursor, and each entry equals that
    // definition's tool() in the same order.
    const auto listed = handler.list();
    ASSERT_EQ(listed.size(), 1u) << "no cursor";
    ASSERT_EQ(listed["tools"].size(), tools.size());
    for (std::size_t index = 0; index < tools.size(); ++index) {
        EXPECT_EQ(listed["tools"][index], tools[index].tool());
    }
}

} // namespace
