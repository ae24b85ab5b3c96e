/*
 * Tests MCPToolDefinition's argument validation, the descriptor it publishes and the confirmed
 * helper. validationError turns the MCPProtocolError thrown by validate into a value, so a table
 * of ValidationCase rows can state, for each argument map, either no error or the exact error
 * expected, built with invalid(...). The rows pin the order of checks: unknown keys first, then
 * each declared argument in declaration order, where a missing required one or a bad value stops
 * validation. Separate tests check the JSON schema produced by tool() and that confirmation
 * accepts only the boolean true.
 */
#include "TestCaseName.h"
#include "ToolCall.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using nlohmann::json;

// One argument of each kind the model knows, plus one of a type it does not.
MCPToolDefinition sampleTool() {
    // text has an 8-byte limit so the boundary cases stay short. odd has a type validate does not
    // support, which is reported only when that argument is present. The command is never run by
    // these tests.
    return {.name = "sample",
            .description = "A sample.",
            .arguments = {{.name = "text", .type = "string", .required = true, .maxBytes = 8},
                          {.name = "mode",
                           .type = "string",
                           .choices = {"a", "b"},
                           .description = "Pick one."},
                          {.name = "flag", .type = "boolean"},
                          {.name = "ratio", .type = "number"},
                          {.name = "odd", .type = "integer"}},
            .command = [](const json&) { return MCPArgumentVector{}; }};
}

// Returns the thrown MCPProtocolError, or nullopt when validate accepts; any other exception type
// passes through and fails the test.
std::optional<MCPProtocolError> validationError(const MCPToolDefinition& tool, const json& map) {
    try {
        tool.validate(map);
    } catch (const MCPProtocolError& error) {
        return error;
    }
    return std::nullopt;
}

struct ValidationCase {
    const char* label;
    json arguments;
    // nullopt means the map must be accepted.
    std::optional<MCPProtocolError> error;
};

// gtest uses this overload to print just the label, not the json and optional members, when a case
// fails.
void PrintTo(const ValidationCase& example, std::ostream* out) {
    *out << example.label;
}

class ValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidationTest, AcceptsOrReportsTheFirstFailure) {
    const auto& example = GetParam();
    EXPECT_EQ(validationError(sampleTool(), example.arguments), example.error);
}

// The rows show the following rules. A null map counts as empty. maxBytes counts UTF-8 bytes, so
// five two-byte characters (10 bytes) exceed 8. An embedded U+0000 is refused even within the
// limit. Choices match case-sensitively. Booleans are never coerced. Only floating-point values
// pass as number, so 2, the largest unsigned value, text, NaN and infinities are refused. An
// explicit null is refused for an optional argument. In the last two rows, declaration order, not
// key order, decides which error wins.
INSTANTIATE_TEST_SUITE_P(
    MCPToolDefinition, ValidationTest,
    ::testing::Values(
        ValidationCase{"empty map misses the required argument", json::object(),
                       invalid("Missing text")},
        ValidationCase{"null map is the empty map", json(), invalid("Missing text")},
        ValidationCase{"unknown key wins over a bad known one",
                       {{"text", 5}, {"extra", true}},
                       invalid("Unknown argument")},
        ValidationCase{"exactly the byte limit", {{"text", "12345678"}}, std::nullopt},
        ValidationCase{"one byte over the limit", {{"text", "123456789"}}, invalid("Invalid text")},
        ValidationCase{"five characters but ten bytes",
                       {{"text", "\u00e9\u00e9\u00e9\u00e9\u00e9"}},
                       invalid("Invalid text")},
        ValidationCase{"empty string", {{"text", ""}}, std::nullopt},
        ValidationCase{"U+0000 inside a short string",
                       {{"text", std::string("a\0b", 3)}},
                       invalid("Invalid text")},
        ValidationCase{"string given as a number", {{"text", 5}}, invalid("Invalid text")},
        ValidationCase{"string given as null", {{"text", nullptr}}, invalid("Invalid text")},
        ValidationCase{"choice in another letter case",
                       {{"text", "x"}, {"mode", "A"}},
                       invalid("Invalid mode")},
        ValidationCase{"exact choice", {{"text", "x"}, {"mode", "b"}}, std::nullopt},
        ValidationCase{
            "boolean as text", {{"text", "x"}, {"flag", "true"}}, invalid("flag must be boolean")},
        ValidationCase{
            "boolean as 1", {{"text", "x"}, {"flag", 1}}, invalid("flag must be boolean")},
        ValidationCase{"optional boolean as null",
                       {{"text", "x"}, {"flag", nullptr}},
                       invalid("flag must be boolean")},
        ValidationCase{"floating-point number", {{"text", "x"}, {"ratio", 1.5}}, std::nullopt},
        ValidationCase{
            "integer for a number", {{"text", "x"}, {"ratio", 2}}, invalid("ratio must be finite")},
        ValidationCase{"unsigned integer for a number",
                       {{"text", "x"}, {"ratio", 18446744073709551615u}},
                       invalid("ratio must be finite")},
        ValidationCase{
            "number as text", {{"text", "x"}, {"ratio", "1.5"}}, invalid("ratio must be finite")},
        ValidationCase{
            "NaN", {{"text", "x"}, {"ratio", std::nan("")}}, invalid("ratio must be finite")},
        ValidationCase{
            "infinity", {{"text", "x"}, {"ratio", -HUGE_VAL}}, invalid("ratio must be finite")},
        ValidationCase{"present argument of an unknown type",
                       {{"text", "x"}, {"odd", 1}},
                       MCPProtocolError::internalError("Unsupported schema")},
        ValidationCase{"arguments are tested in their order",
                       {{"flag", "no"}, {"text", 1}},
                       invalid("Invalid text")},
        ValidationCase{
            "missing comes in argument order too", {{"flag", "no"}}, invalid("Missing text")}),
    [](const auto& info) { return testCaseName(info.param.label); });

TEST(MCPToolDefinition, ArgumentLessToolListsEmptySchemaAndRefusesAnyKey) {
    // With no arguments, the schema lists no properties and forbids additional ones, so any key is
    // an Unknown argument. readOnly and external become readOnlyHint and openWorldHint true, and
    // destructiveHint comes out false.
    const MCPToolDefinition tool{
        .name = "bare", .description = "Bare.", .hints = {.readOnly = true, .external = true}};
    EXPECT_EQ(tool.tool(), json::parse(R"({
        "name": "bare", "description": "Bare.",
        "inputSchema": {"type": "object", "properties": {}, "required": [],
                        "additionalProperties": false},
        "annotations": {"readOnlyHint": true, "destructiveHint": false, "openWorldHint": true}})"));
    EXPECT_EQ(validationError(tool, {{"confirm", true}}), invalid("Unknown argument"));
    EXPECT_EQ(validationError(tool, json::object()), std::nullopt);
}

TEST(MCPToolDefinition, SchemaCarriesByteLimitOnlyForStringsAndEnumOnlyWithChoices) {
    // Strings always get maxLength: the declared 8 for text, and 4096 for mode, which declares no
    // limit. enum appears only for mode, descriptions default to empty, and only text is required.
    const auto properties = sampleTool().tool()["inputSchema"]["properties"];
    EXPECT_EQ(properties["text"],
              json::parse(R"({"type":"string","description":"","maxLength":8})"));
    EXPECT_EQ(properties["mode"], json::parse(R"({"type":"string","description":"Pick one.",
                                                  "maxLength":4096,"enum":["a","b"]})"));
    EXPECT_EQ(properties["flag"], json::parse(R"({"type":"boolean","description":""})"));
    EXPECT_EQ(properties["ratio"], json::parse(R"({"type":"number","description":""})"));
    EXPECT_EQ(sampleTool().tool()["inputSchema"]["required"], json::parse(R"(["text"])"));
}

TEST(MCPToolDefinition, ConfirmedOnlyWithTheBooleanTrue) {
    const auto refusal = invalid("Ask the user for explicit confirmation, then pass confirm=true.");
    // A missing key, false, the string "true", 1 and a null map all get the same refusal; only a
    // boolean true passes.
    for (const json& map : {json::object(), json{{"confirm", false}}, json{{"confirm", "true"}},
                            json{{"confirm", 1}}, json()}) {
        try {
            confirmed(map);
            ADD_FAILURE() << "accepted " << map;
        } catch (const MCPProtocolError& error) {
            EXPECT_EQ(error, refusal) << map;
        }
    }
    EXPECT_NO_THROW(confirmed({{"confirm", true}}));
}

} // namespace
