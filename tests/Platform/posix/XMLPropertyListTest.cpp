/*
 * Tests XMLPropertyList::withinBounds, which judges a document by counting its tags rather than
 * parsing it. Open tags add a nesting level and an element, closing tags free the level, and
 * self-closing tags add an element but no level. Tags count even inside comments, and a NUL
 * anywhere fails the check. Text without tags, or ending in an unfinished tag, passes.
 */
#include "Platform/posix/XMLPropertyList.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) {
        out += text;
    }
    return out;
}

// Builds depth opening tags followed by as many closing ones inside a plist root; with a bound of
// 3, three arrays inside the root pass and four do not.
std::string nested(const std::string& name, int depth) {
    return "<plist>" + repeated("<" + name + ">", depth) + repeated("</" + name + ">", depth) +
           "</plist>";
}

// Bounds counted from the tags: three levels and six elements at the most here.
TEST(XMLPropertyListBounds, NestingAndElementsAreCountedFromTheTags) {
    const struct {
        const char* name;
        std::string document;
        bool within;
    } cases[] = {
        {"arrays three deep", nested("array", 3), true},
        {"arrays four deep", nested("array", 4), false},
        {"dictionaries four deep", nested("dict", 4), false},
        {"closed containers free their level",
         "<plist><array><array></array><array><array></array></array></array></plist>", true},
        {"empty containers take no level", "<array><array><array><array/></array></array></array>",
         true},
        {"six elements", "<array>" + repeated("<true/>", 5) + "</array>", true},
        {"seven elements", "<array>" + repeated("<true/>", 6) + "</array>", false},
        {"tags in a comment count too", "<array><!--<array><array><array>--></array>", false},
        {"a NUL character", std::string("<string>a\0b</string>", 20), false},
        {"no tags at all", "CFBundleIdentifier = x", true},
        {"a tag left open at the end", "<array><dict", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(XMLPropertyList::withinBounds(test.document, 3, 6), test.within);
    }
}

} // namespace
