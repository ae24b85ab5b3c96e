#include "Platform/posix/UTF8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::string_literals;

// The boundaries of each sequence length, and each way a sequence can be ill-formed.
TEST(UTF8, AcceptsOnlyWellFormedShortestSequences) {
    const struct {
        std::string text;
        std::size_t length; // of the sequence at the start; 0: none starts there
    } cases[] = {
        {"A", 1},
        {"\0"s, 1},
        {"\x7F", 1},
        {"\xC2\x80", 2},         // U+0080
        {"\xDF\xBF", 2},         // U+07FF
        {"\xE0\xA0\x80", 3},     // U+0800
        {"\xED\x9F\xBF", 3},     // U+D7FF
        {"\xEE\x80\x80", 3},     // U+E000
        {"\xEF\xBF\xBF", 3},     // U+FFFF
        {"\xF0\x90\x80\x80", 4}, // U+10000
        {"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF
        {"\x80", 0},             // a continuation byte alone
        {"\xC0\xAF", 0},         // overlong "/"
        {"\xC1\xBF", 0},         // overlong
        {"\xE0\x9F\xBF", 0},     // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", 0}, // overlong U+FFFF
        {"\xED\xA0\x80", 0},     // surrogate U+D800
        {"\xED\xBF\xBF", 0},     // surrogate U+DFFF
        {"\xF4\x90\x80\x80", 0}, // U+110000
        {"\xF5\x80\x80\x80", 0}, // no lead byte
        {"\xFF", 0},             // no lead byte
        {"\xC2", 0},             // cut short
        {"\xE2\x82", 0},         // cut short
        {"\xF0\x9F\x98", 0},     // cut short
        {"\xC2\x41", 0},         // no continuation
        {"\xE2\x82\x41", 0},     // third byte no continuation
        {"\xF0\x9F\x98\xC0", 0}, // fourth byte no continuation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UTF8::sequenceLength(c.text, 0), c.length) << testing::PrintToString(c.text);
        EXPECT_EQ(UTF8::isValid(c.text), c.length != 0) << testing::PrintToString(c.text);
    }
}

TEST(UTF8, ChecksEverySequenceOfAText) {
    EXPECT_TRUE(UTF8::isValid(""));
    EXPECT_TRUE(UTF8::isValid("Z\xC3\xBCrich \xE2\x80\x93 \xF0\x9F\x8C\x8D"));
    EXPECT_FALSE(UTF8::isValid("Z\xC3\xBCrich \xE2\x80"));
    EXPECT_FALSE(UTF8::isValid("\xED\xA0\xBD\xED\xB8\x80 surrogate pair"));
    const std::string text = "a\xC3\xA9\xE2\x82\xAC";
    EXPECT_EQ(UTF8::sequenceLength(text, 1), 2u);
    EXPECT_EQ(UTF8::sequenceLength(text, 2), 0u);
    EXPECT_EQ(UTF8::sequenceLength(text, 3), 3u);
}

} // namespace
