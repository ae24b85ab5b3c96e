/*
 * Tests CommandForm: has matches when the arguments begin with the form's words exactly (case and
 * spaces count) and their total count equals the one given, while isExactly accepts only the form
 * itself with no words after it.
 */
#include "AgentShared/CommandForm.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(CommandForm, MatchesTheLeadingWordsExactlyAndTheCount) {
    const struct {
        Words arguments;
        bool matches;
    } cases[] = {
        {{"cities", "search", "Paris"}, true},  {{"cities", "search", ""}, true},
        {{"cities", "search"}, false},          {{"cities", "search", "Paris", "extra"}, false},
        {{"Cities", "search", "Paris"}, false}, {{"cities", "search ", "Paris"}, false},
        {{"cities", "searc", "Paris"}, false},  {{}, false},
    };
    // Form {"cities", "search"} with count 3 needs exactly one more word, and an empty third word
    // still counts.
    for (const auto& c : cases)
        EXPECT_EQ(CommandForm::has(c.arguments, {"cities", "search"}, 3), c.matches)
            << ::testing::PrintToString(c.arguments);
}

TEST(CommandForm, IsExactlyTakesNoFurtherWord) {
    EXPECT_TRUE(CommandForm::isExactly({"updates", "status"}, {"updates", "status"}));
    EXPECT_FALSE(CommandForm::isExactly({"updates", "status", "now"}, {"updates", "status"}));
    EXPECT_FALSE(CommandForm::isExactly({"updates"}, {"updates", "status"}));
    EXPECT_FALSE(CommandForm::isExactly({"UPDATES", "status"}, {"updates", "status"}));
}

// More leading words than the form's length never match, and never read past the arguments.
TEST(CommandForm, LeadingWordsLongerThanTheFormNeverMatch) {
    // A count of 1 with a two-word form can never match, even though the first word agrees.
    EXPECT_FALSE(CommandForm::has({"app"}, {"app", "settings"}, 1));
}

} // namespace
