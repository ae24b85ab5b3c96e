/*
 * Tests AgentJSON::serialize, which gives compact text with object keys in byte order at every
 * depth, escapes slashes and control characters, and keeps non-ASCII as raw UTF-8. Integers print
 * exactly across the whole 64-bit range, and doubles print in their shortest form that reads back
 * the same. Values JSON cannot represent (broken UTF-8, NaN, infinity, binary) give nullopt, and
 * serializeOrEmptyObject turns each of those into "{}".
 */
#include "AgentShared/AgentJSON.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

struct WriteCase {
    const char* name;
    json value;
    std::string expected;
};

TEST(AgentJSON, WritesCompactSortedAndEscaped) {
    const WriteCase cases[] = {
        {"keys in byte order at every level",
         json::parse(R"({"b":1,"a":{"z":true,"B":null,"a":[2,{"y":0,"x":0}]},"C":"c"})"),
         R"({"C":"c","a":{"B":null,"a":[2,{"x":0,"y":0}],"z":true},"b":1})"},
        {"slash", "a/b", R"("a\/b")"},
        {"quote and backslash", "\"\\", R"("\"\\")"},
        {"named control escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls", std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
        {"delete and non-ASCII unescaped", "\x7f é │ 😀", "\"\x7f é │ 😀\""},
        {"integers", json::array({0, -1, 9223372036854775807LL, 18446744073709551615ULL}),
         "[0,-1,9223372036854775807,18446744073709551615]"},
        {"doubles shortest round trip", json::array({0.1, 1.5, 2.0, -0.0, 1e300}),
         "[0.1,1.5,2,-0,1e+300]"},
        {"empty containers", json::parse(R"({"a":[],"b":{}})"), R"({"a":[],"b":{}})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgentJSON::serialize(c.value), c.expected) << c.name;
    }
}

TEST(AgentJSON, OutputReadsBackAsTheSameValue) {
    const json value = json::parse(R"({"k/\"":["\u0007", "line\nbreak", 3.25, false]})");
    // The key holds a slash and a quote, and the array holds a control character and a newline, so
    // every escape rule is checked by reading the text back.
    EXPECT_EQ(json::parse(*AgentJSON::serialize(value)), value);
}

TEST(AgentJSON, RefusesWhatJSONCannotSay) {
    const json refused[] = {
        "\xff",                                  // not a UTF-8 lead byte
        "\xc0\xaf",                              // overlong slash
        "\xed\xa0\x80",                          // surrogate
        "\xf4\x90\x80\x80",                      // above U+10FFFF
        "\xe2\x94",                              // cut short
        json::object({{"ok", "\xff"}}),          // inside an object value
        json::object({{"\xff", 1}}),             // as a key
        json::array({1, std::nan("")}),          // NaN
        std::numeric_limits<double>::infinity(), // infinity
        json::binary({1, 2}),                    // bytes
    };
    for (const auto& value : refused) {
        EXPECT_EQ(AgentJSON::serialize(value), std::nullopt) << value.type_name();
        // Every refused value also checks the fallback form, so neither output can ever be invalid
        // JSON.
        EXPECT_EQ(AgentJSON::serializeOrEmptyObject(value), "{}");
    }
}

} // namespace
