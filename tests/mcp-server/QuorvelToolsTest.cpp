/*
 * Checks the MCP tool table two ways. The descriptors the tools publish must equal a golden JSON
 * file kept in the source tree, in count and in order. Each tool, called through validation and
 * then its command function, must give either an exact argument vector or one specific
 * invalid-params error. Each row of the parameterised suites names a tool, its JSON arguments and
 * the outcome expected. Tools are found by name in one cached copy of the table.
 */
#include "MCP/QuorvelTools.h"

#include "TestCaseName.h"
#include "ToolCall.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

// Returns a reference into a function-local static copy of the tool list, built on the first call,
// so the reference stays valid for the whole run. An unknown name throws, which fails the test
// that asked instead of dereferencing end().
const MCPToolDefinition& toolNamed(const std::string& name) {
    static const auto tools = QuorvelMCP::tools();
    const auto found = std::find_if(tools.begin(), tools.end(), [&](const MCPToolDefinition& tool) {
        return tool.name == name;
    });
    if (found == tools.end()) {
        throw std::runtime_error("no tool " + name);
    }
    return *found;
}

// Compares by position, so reordering either the tools or the golden entries fails even when both
// hold the same descriptors.
TEST(QuorvelTools, DescriptorsMatchTheHandWrittenList) {
    // The path is formed by string literal concatenation with QUORVEL_SOURCE_DIR; if the file
    // cannot be read, json::parse throws and the test fails.
    std::ifstream file(QUORVEL_SOURCE_DIR "/tests/mcp-server/tools.golden.json");
    const auto golden = json::parse(file);
    const auto tools = QuorvelMCP::tools();
    // ASSERT stops the test here, so the loop never reads golden past its end.
    ASSERT_EQ(tools.size(), golden.size());
    for (std::size_t index = 0; index < tools.size(); ++index) {
        EXPECT_EQ(tools[index].tool(), golden[index]) << "tool " << index;
    }
}

// A row is named after its tool, and after what sets it apart where the tool has several rows.
struct CallCase {
    // The tool and variant joined by a space, turned into the gtest case name by testCaseName;
    // names must stay distinct after that conversion.
    std::string name;
    const char* tool;
    json arguments;
    // Either the vector the command must build or the error that must end the call.
    ToolCallOutcome outcome;
};

// For example, builds("cities_pin", "true", ...) names the row "cities_pin true"; the vector
// becomes the first alternative of the outcome variant.
CallCase builds(const char* tool, const char* variant, json arguments, MCPArgumentVector vector) {
    return {std::string(tool) + ' ' + variant, tool, std::move(arguments), std::move(vector)};
}

// With no variant the name keeps a trailing space, as in "app_status ", and testCaseName must
// still make a valid name of it.
CallCase builds(const char* tool, json arguments, MCPArgumentVector vector) {
    return builds(tool, "", std::move(arguments), std::move(vector));
}

CallCase refuses(const char* tool, const char* variant, json arguments, MCPProtocolError error) {
    return {std::string(tool) + ' ' + variant, tool, std::move(arguments), std::move(error)};
}

CallCase refuses(const char* tool, json arguments, MCPProtocolError error) {
    return refuses(tool, "", std::move(arguments), std::move(error));
}

// Found by argument-dependent lookup in this namespace, so gtest prints a failing row as its tool
// and arguments instead of raw bytes.
void PrintTo(const CallCase& example, std::ostream* out) {
    *out << example.tool << " " << example.arguments;
}

class CallTest : public ::testing::TestWithParam<CallCase> {};

// The variant compares the alternative first, so a vector where an error came, or the reverse,
// fails, and errors must match exactly.
TEST_P(CallTest, BuildsTheVectorWordForWordOrEndsTheCall) {
    const auto& example = GetParam();
    EXPECT_EQ(callTool(toolNamed(example.tool), example.arguments), example.outcome);
}

// 320 bytes. The "longest nickname" row accepts it, and the refusal rows add one 'n' to make 321,
// which must be rejected; together they pin the limit at 320.
const std::string nickname320(320, 'n');
const std::string hundredCharacters = [] {
    std::string text;
    for (int count = 0; count < 100; ++count) {
        text += "\u00e9";
    }
    return text;
}();

// settings_get is given JSON null rather than an empty object and must still build. Text such as "
// new_york " or "--pinned" must pass through word for word, not be trimmed or read as an option.
INSTANTIATE_TEST_SUITE_P(
    Vectors, CallTest,
    ::testing::Values(
        builds("app_status", json::object(), {"status"}),
        builds("settings_get", json(), {"settings", "get"}),
        builds("settings_set", {{"key", "custom-separator"}, {"value", ""}},
               {"settings", "set", "custom-separator", ""}),
        builds("settings_open", json::object(), {"app", "settings"}),
        builds("updates_status", json::object(), {"updates", "status"}),
        builds("updates_check", json::object(), {"updates", "check"}),
        builds("updates_install", {{"version", "2.1"}, {"confirm", true}},
               {"updates", "install", "2.1"}),
        builds("updates_cancel", json::object(), {"updates", "cancel"}),
        builds("updates_dismiss", json::object(), {"updates", "dismiss"}),
        builds("app_quit", {{"confirm", true}}, {"app", "quit"}),
        builds("cities_list", json::object(), {"cities", "list"}),
        builds("cities_search", {{"query", " new_york "}}, {"cities", "search", " new_york "}),
        builds("cities_add", "unpinned", {{"time_zone", "Europe/Paris"}, {"pinned", false}},
               {"cities", "add", "Europe/Paris"}),
        builds("cities_add", "empty nickname pinned",
               {{"time_zone", "Europe/Paris"}, {"nickname", ""}, {"pinned", true}},
               {"cities", "add", "Europe/Paris", "--nickname", "", "--pinned"}),
        builds("cities_add", "nickname like an option",
               {{"time_zone", "Asia/Tokyo"}, {"nickname", "--pinned"}},
               {"cities", "add", "Asia/Tokyo", "--nickname", "--pinned"}),
        builds("cities_add", "longest nickname",
               {{"time_zone", "Asia/Tokyo"}, {"nickname", nickname320}},
               {"cities", "add", "Asia/Tokyo", "--nickname", nickname320}),
        builds("cities_rename", "hundred two-byte characters",
               {{"id", "abc"}, {"name", hundredCharacters}},
               {"cities", "rename", "abc", hundredCharacters}),
        builds("cities_rename", "spaces kept", {{"id", "abc"}, {"name", " Home "}},
               {"cities", "rename", "abc", " Home "}),
        builds("cities_reset_name", {{"id", "abc"}}, {"cities", "rename", "abc", "--reset"}),
        builds("cities_remove", {{"id", "abc"}, {"confirm", true}}, {"cities", "remove", "abc"}),
        builds("cities_pin", "false", {{"id", "abc"}, {"pinned", false}},
               {"cities", "pin", "abc", "false"}),
        builds("cities_pin", "true", {{"id", "abc"}, {"pinned", true}},
               {"cities", "pin", "abc", "true"}),
        builds("cities_move", "to the end", {{"id", "abc"}}, {"cities", "move", "abc", "--last"}),
        builds("cities_move", "before an empty id", {{"id", "abc"}, {"before_id", ""}},
               {"cities", "move", "abc", "--before", ""}),
        builds("cities_move", "before another", {{"id", "abc"}, {"before_id", "def"}},
               {"cities", "move", "abc", "--before", "def"}),
        builds("cities_recover", {{"confirm", true}}, {"cities", "recover", "--confirm"}),
        builds("settings_open_tab", {{"tab", "Menu bar"}}, {"app", "settings", "Menu bar"})),
    [](const auto& info) { return testCaseName(info.param.name); });

// The one error expected whenever a call that needs confirmation gets confirm=false; it must match
// word for word.
const auto askForConfirmation = MCPProtocolError::invalidParams(
    "Ask the user for explicit confirmation, then pass confirm=true.");

// Rows here show that key matching is case sensitive, that confirm and pinned must be JSON
// booleans rather than "true" or 1, and that a null before_id is refused.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CallTest,
    ::testing::Values(
        refuses("app_status", {{"verbose", true}}, invalid("Unknown argument")),
        refuses("app_quit", "unconfirmed", {{"confirm", false}}, askForConfirmation),
        refuses("app_quit", "confirm missing", json::object(), invalid("Missing confirm")),
        refuses("app_quit", "confirm as text", {{"confirm", "true"}},
                invalid("confirm must be boolean")),
        refuses("updates_install", {{"version", "2.1"}, {"confirm", false}}, askForConfirmation),
        refuses("cities_remove", {{"id", "abc"}, {"confirm", false}}, askForConfirmation),
        refuses("cities_recover", {{"confirm", false}}, askForConfirmation),
        refuses("settings_set", "key in another case", {{"key", "Time-format"}, {"value", "x"}},
                invalid("Invalid key")),
        refuses("settings_set", "value missing", {{"key", "time-format"}},
                invalid("Missing value")),
        refuses("cities_add", "nickname too long",
                {{"time_zone", "Asia/Tokyo"}, {"nickname", nickname320 + "n"}},
                invalid("Invalid nickname")),
        refuses("cities_rename", {{"id", "abc"}, {"name", nickname320 + "n"}},
                invalid("Invalid name")),
        refuses("cities_add", "unknown argument",
                {{"nickname", "x"}, {"time_zone", "UTC"}, {"color", "red"}},
                invalid("Unknown argument")),
        refuses("cities_pin", {{"id", "abc"}, {"pinned", 1}}, invalid("pinned must be boolean")),
        refuses("cities_move", {{"id", "abc"}, {"before_id", nullptr}},
                invalid("Invalid before_id")),
        refuses("settings_open_tab", {{"tab", "general"}}, invalid("Invalid tab"))),
    [](const auto& info) { return testCaseName(info.param.name); });

} // namespace
