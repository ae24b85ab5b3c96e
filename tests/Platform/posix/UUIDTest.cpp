/*
 * Tests Posix::UUID. parse accepts only the 36-character 8-4-4-4-12 hexadecimal form in any letter
 * case, text prints it in upper case, and random produces version-4 values that parse back equal.
 */
#include "Platform/posix/UUID.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(UUID, ParsesOnlyTheStandardForm) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0", true},
        {"0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0", true},
        {"0f1E2d3C-4b5A-4978-8695-A4b3c2D1e0F0", true},
        {"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F", false},
        {"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F00", false},
        {"{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F}", false},
        {"0F1E2D3C4B5A-4978-8695-A4B3C2D1E0F0-", false},
        {"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0G0", false},
        {" F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0", false},
        {"", false},
    };
    // Each refused text differs from the valid form by a digit short or extra, braces, a misplaced
    // hyphen, a non-hex letter, a leading space, or being empty.
    for (const auto& c : cases) {
        EXPECT_EQ(Posix::UUID::parse(c.text).has_value(), c.valid) << c.text;
    }
}

TEST(UUID, TextIsUpperCaseAndParsesBack) {
    const auto parsed = Posix::UUID::parse("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text(), "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0");
    // Bytes follow the text pair by pair: the first pair 0f gives 0x0F, and the last pair f0 gives
    // 0xF0.
    EXPECT_EQ(parsed->bytes[0], 0x0F);
    EXPECT_EQ(parsed->bytes[15], 0xF0);
}

TEST(UUID, RandomValuesAreDistinctVersionFour) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto uuid = Posix::UUID::random();
        const std::string text = uuid.text();
        // Index 14 is the first digit of the third group, the version; index 19 is the first of
        // the fourth group, where 8, 9, A or B marks the standard variant.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(Posix::UUID::parse(text), uuid);
        seen.insert(text);
    }
    // A thousand insertions leaving a thousand entries means no value repeated.
    EXPECT_EQ(seen.size(), 1000u);
}

} // namespace
