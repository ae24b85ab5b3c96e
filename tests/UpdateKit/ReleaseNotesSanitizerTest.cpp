/*
 * Tests ReleaseNotesSanitizer::sanitized, which rewrites HTML release notes into a small allowed
 * subset. expectRewrites compares each input with its expected output, then feeds that output back
 * in, because output must come through a second pass unchanged. The helpers repeated, occurrences
 * and nesting build large inputs and measure results. The bound tests use them to count kept
 * elements and depth against the sanitiser's public constants. The last two tests bound the text
 * itself: runs of combining characters, and changes of script or direction.
 */
#include "UpdateKit/ReleaseNotesSanitizer.h"

#include "UpdateKit/TextRunBound.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ReleaseNotesSanitizer = UpdateKit::ReleaseNotesSanitizer;

namespace {

std::string sanitized(const std::string& html) {
    return ReleaseNotesSanitizer::sanitized(QString::fromStdString(html)).toStdString();
}

// Zero or a negative count gives the empty string.
std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// The search restarts one past each hit, so overlapping matches count: "aaa" holds "aa" twice.
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The deepest nesting of the sanitiser's own output, where every element but br, hr and img
// is closed.
int nesting(const std::string& html) {
    int depth = 0;
    int deepest = 0;
    // Each "</" closes one level and every other tag opens one, except br, hr and img, which never
    // enclose anything. This only works on sanitised output, where text holds no raw '<'.
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (html[at + 1] == '/') {
            --depth;
            continue;
        }
        // Three characters tell the void elements apart; img carries attributes, so its name alone
        // is matched.
        const std::string name = html.substr(at + 1, 3);
        if (!name.starts_with("br>") && !name.starts_with("hr>") && !name.starts_with("img"))
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

struct Rewrite {
    const char* name;
    std::string html;
    std::string expected;
};

// Each text is rewritten as expected, and the rewritten text is kept as it is.
void expectRewrites(const std::vector<Rewrite>& rewrites) {
    for (const Rewrite& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        EXPECT_EQ(sanitized(rewrite.html), rewrite.expected);
        // The second check makes every expected output a fixed point, as the rule above requires.
        EXPECT_EQ(sanitized(rewrite.expected), rewrite.expected) << "a second pass keeps all";
    }
}

TEST(ReleaseNotesSanitizerTest, KeepsPlainFormattingAndDropsTheRest) {
    // In LinkKeepsItsHrefOnly the first href wins, matched regardless of case, and its quotes are
    // re-escaped as &quot;. Images naming files vanish, while an inline data image keeps src and
    // alt, with '>' escaped. LiteralLessThan escapes stray '<' and removes "</ c>", leaving both
    // spaces around it. NoTableInATable moves the inner rows to the outer table.
    expectRewrites({
        {"Formatting", "<h2>New</h2><p>Faster &amp; <b>safer</b>.</p><hr><pre>a\n b</pre>",
         "<h2>New</h2><p>Faster &amp; <b>safer</b>.</p><hr><pre>a\n b</pre>"},
        {"Attributes", R"html(<p style="background-image: url(/dev/zero)" class=x>a</p>)html",
         "<p>a</p>"},
        {"LinkKeepsItsHrefOnly",
         R"(<a target=_blank HREF='https://e.org/?a=1&amp;b="2"' href="x" onclick=y>l</a>)",
         R"(<a href="https://e.org/?a=1&amp;b=&quot;2&quot;">l</a>)"},
        {"ImagesNamingFiles", R"(<img src="/dev/zero"><img src='file:///tmp/fifo' alt=x><img>a)",
         "a"},
        {"InlineImage", R"(<img width=99999 SRC=" data:image/png;base64,AA" alt="a > b">)",
         R"(<img src=" data:image/png;base64,AA" alt="a &gt; b">)"},
        {"GoneWithTheirContent",
         "<script>alert(1)</script><style>@import url(/dev/zero);</style><title>T</title>"
         "<SCRIPT>x</Script >a",
         "a"},
        {"CommentsAndDeclarations", "<!DOCTYPE html><?xml version=1?><!-- <b>x</b> -->a", "a"},
        {"OtherElementsKeepTheirText",
         "<html><head><link rel=stylesheet href=/dev/zero><meta charset=x></head><body>"
         "<font size=7><span>t</span></font><iframe src=/dev/zero></iframe></body></html>",
         "t"},
        {"EscapedMarkupStaysText", R"(v &lt;img src="/dev/zero"&gt;)",
         R"(v &lt;img src="/dev/zero"&gt;)"},
        {"LiteralLessThan", "a < b <3 </ c> d", "a &lt; b &lt;3  d"},
        {"UnendedTag", R"(a<b class="x)", "a"},
        {"UnendedItemsAndParagraphs", "<ul><li>a<li>b</ul><p>c<p>d<ul><li>e</ul>",
         "<ul><li>a</li><li>b</li></ul><p>c</p><p>d</p><ul><li>e</li></ul>"},
        {"NestedListsStayNested", "<ul><li>a<ul><li>b<li>c</ul><li>d</ul>",
         "<ul><li>a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul>"},
        {"DefinitionList", "<dl><dt>a<dd>b<dt>c</dl>", "<dl><dt>a</dt><dd>b</dd><dt>c</dt></dl>"},
        {"UnendedElementsAreClosed", "<B>x<i>y", "<b>x<i>y</i></b>"},
        {"MismatchedEnds", "<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
        {"TableWithoutAttributes", "<table border=9><tr><td colspan=999>a<td rowspan=9>b</table>",
         "<table><tr><td>a</td><td>b</td></tr></table>"},
        // The inner table's rows and cells fall to the outer one.
        {"NoTableInATable", "<table><tr><td>a<table><tr><td>b</td></tr></table>c</td></tr></table>",
         "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>c"},
        {"ItemsOutsideTheirContainer", "<li>a</li><tr><td>b<dd>c", "abc"},
    });
}

TEST(ReleaseNotesSanitizerTest, StructureIsBoundedAndTheTextKept) {
    struct Case {
        const char* name;
        std::string html;
        const char* element;
        int kept;
    };
    // depth and items come from the sanitiser, so the cases follow them if they change. The cell,
    // image and block bounds are pinned at the end instead, because cases spell out 2000, 32 and
    // 10'000.
    const int depth = ReleaseNotesSanitizer::maximumDepth;
    const int items = ReleaseNotesSanitizer::maximumItems;
    // DeepLists keeps depth / 2 lists, since each level costs two, ul and li. DeepTables keeps one
    // table, as none may nest. RowsOfManyCells keeps 20 rows: 20 × 100 = 2000 cells. Images keeps
    // the 32 data images and drops those naming files. ListsAndItems keeps 5000 items, where 5000
    // lists plus 5000 items make 10'000.
    const std::vector<Case> cases = {
        {"DeepQuotes", repeated("<blockquote>#", 3 * depth), "<blockquote>", depth},
        {"DeepLists", repeated("<ul><li>#", 3 * depth), "<ul>", depth / 2},
        {"DeepTables", repeated("<table><tr><td>#", 3 * depth), "<table>", 1},
        {"LongList", "<ul>" + repeated("<li>#", items + 5), "<li>", items},
        {"LongTable", "<table>" + repeated("<tr><td>#", items + 5), "<tr>", items},
        {"WideRow", "<table><tr>" + repeated("<td>#", items + 5), "<td>", items},
        {"ManyCells", "<table>" + repeated("<tr>" + repeated("<td>#", 100), 64), "<td>", 2000},
        {"RowsOfManyCells", "<table>" + repeated("<tr>" + repeated("<td>#", 100), 64), "<tr>", 20},
        // Layout gives each row as many cells as the widest.
        {"ShortRowsCountAsWideOnes",
         "<table><tr>" + repeated("<td>#", items) + repeated("<tr>#", items - 1), "<tr>", 2},
        {"CellsOfAllTables", repeated("<table><tr>" + repeated("<td>#", 500) + "</table>", 10),
         "<td>", 2000},
        {"Images", repeated(R"(<img src="data:,x"><img src="/dev/zero">#)", 40), "<img", 32},
        {"Paragraphs", repeated("<p>#", 10'005), "<p>", 10'000},
        {"ListsAndItems", repeated("<ul><li>#</ul>", 6000), "<li>", 5000},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string result = sanitized(testCase.html);
        // Whatever is cut, every '#' of text survives, nesting stays within maximumDepth, and the
        // output is a fixed point.
        EXPECT_EQ(occurrences(result, testCase.element), testCase.kept);
        EXPECT_LE(nesting(result), depth);
        EXPECT_EQ(occurrences(result, "#"), occurrences(testCase.html, "#"));
        EXPECT_EQ(sanitized(result), result) << "a second pass keeps all";
    }
    ASSERT_EQ(ReleaseNotesSanitizer::maximumCells, 2000);
    ASSERT_EQ(ReleaseNotesSanitizer::maximumImages, 32);
    ASSERT_EQ(ReleaseNotesSanitizer::maximumBlocks, 10'000);
}

// A letter with thousands of combining marks is one cluster, which layout takes seconds over.
// Runs of combining characters are cut at 30, as written or as character references, across
// markup.
TEST(ReleaseNotesSanitizerTest, CombiningRunsAreCutShort) {
    const std::string acute = "\u0301";
    const std::string joiner = "\u200d";
    const std::string thumb = "\U0001F44D";
    // In AcrossMarkup, 20 marks before <b> and 20 inside make one run of 40, so 10 inside are
    // dropped. In JoinersAndMarks each pair is two characters, so 15 pairs reach 30. References
    // such as &#769; or &zwj; count as one character each, while &amp; and a literal '<' count as
    // letters that end a run.
    expectRewrites({
        {"Marks", "a" + repeated(acute, 40) + "b", "a" + repeated(acute, 30) + "b"},
        {"ThirtyMarksStay", "a" + repeated(acute, 30) + "b", "a" + repeated(acute, 30) + "b"},
        {"EachLetterHasItsOwnRun", repeated("a" + repeated(acute, 30), 3),
         repeated("a" + repeated(acute, 30), 3)},
        {"WordsWithAccents", "re\u0301sume\u0301 Vie\u0323\u0302t",
         "re\u0301sume\u0301 Vie\u0323\u0302t"},
        {"AcrossMarkup", "a" + repeated(acute, 20) + "<b>" + repeated(acute, 20) + "</b>",
         "a" + repeated(acute, 20) + "<b>" + repeated(acute, 10) + "</b>"},
        {"DecimalReferences", "a" + repeated("&#769;", 40), "a" + repeated("&#769;", 30)},
        {"HexadecimalReferences", "a" + repeated("&#X301;", 20) + repeated(acute, 20),
         "a" + repeated("&#X301;", 20) + repeated(acute, 10)},
        {"Joiners", "a" + repeated("&zwj;", 40), "a" + repeated("&zwj;", 30)},
        {"JoinersAndMarks", thumb + repeated(joiner + acute, 20) + thumb,
         thumb + repeated(joiner + acute, 15) + thumb},
        {"OtherReferencesAreLetters", repeated("&amp;" + repeated(acute, 30), 2) + "&lt;",
         repeated("&amp;" + repeated(acute, 30), 2) + "&lt;"},
        {"LiteralLessThanIsALetter", "a" + repeated(acute, 30) + "<3" + repeated(acute, 30),
         "a" + repeated(acute, 30) + "&lt;3" + repeated(acute, 30)},
    });
}

// Every change of script or direction is a run that layout shapes apart; text that changes more
// often than the bound ends there, its markup kept.
TEST(ReleaseNotesSanitizerTest, TextThatChangesScriptTooOftenEndsEarly) {
    const int changes = UpdateKit::TextRunBound::maximumRunChanges;
    // The expected outputs halve changes. With alternating letters, changes + 1 letters hold
    // exactly changes switches, so input of 2 × changes letters keeps changes / 2 pairs plus one
    // letter.
    ASSERT_EQ(changes % 2, 0);
    const std::string beh = "\u0628";
    // A digit inside right-to-left text counts as a change too. After the cut, markup is still
    // closed and the following paragraph stays, but empty. Spaces, digits and punctuation between
    // runs do not count, so changes / 8 repeats of the mixed sentence stay whole.
    expectRewrites({
        {"AlternatingScripts", repeated("a" + beh, changes),
         repeated("a" + beh, changes / 2) + "a"},
        {"DigitsInRightToLeftText", repeated(beh + "1", changes),
         repeated(beh + "1", changes / 2) + beh},
        {"AsReferences", repeated("a&#1576;", changes), repeated("a&#1576;", changes / 2) + "a"},
        {"MarkupStaysClosed", "<b>" + repeated("a" + beh, changes) + "</b><p>after</p>",
         "<b>" + repeated("a" + beh, changes / 2) + "a</b><p></p>"},
        {"SpacesAndPunctuationDoNotCount",
         repeated("Version 2.4: " + beh + beh + ", \u6771\u4eac\u306e\u6642\u8a08. ", changes / 8),
         repeated("Version 2.4: " + beh + beh + ", \u6771\u4eac\u306e\u6642\u8a08. ", changes / 8)},
    });
}

} // namespace
