/*
 * Table cases feed chunks to an MCPLineSplitter with a 16-byte limit and compare the recorded
 * events. They check that lines join across chunks and that a trailing carriage return is dropped.
 * Blank or whitespace-only lines are skipped, and finish emits a last line that has no newline. An
 * overlong line is reported once, then skipped up to its newline.
 */
#include "mcp-server/MCPLineSplitter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Kept small so over-limit lines are short to write; atLimit and overLimit sit on either side of
// it.
constexpr std::size_t limit = 16;

// Feeds the chunks and records every event; "<too long>" stands for an oversized line.
std::vector<std::string> split(const std::vector<std::string>& chunks) {
    std::vector<std::string> events;
    // Both callbacks append to the same vector, so the order of lines and overflow reports is
    // kept.
    MCPLineSplitter splitter(limit, {[&](std::string_view line) { events.emplace_back(line); },
                                     [&] { events.emplace_back("<too long>"); }});
    for (const auto& chunk : chunks) {
        splitter.feed(chunk);
    }
    // Without finish, a last line with no newline would go unreported, and LastLineWithoutNewline
    // and OverLimitAtEndOfInput need it.
    splitter.finish();
    return events;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> events;
};

void PrintTo(const SplitCase& value, std::ostream* out) {
    *out << value.name;
}

class LineSplitterTest : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, Splits) {
    EXPECT_EQ(split(GetParam().chunks), GetParam().events);
}

const std::string atLimit(limit, 'a');
const std::string overLimit(limit + 1, 'b');

// AtLimitWithCarriageReturn shows the limit applies after the \r is dropped: 17 bytes arrive and
// 16 are kept. OverLimitInPieces spreads 33 bytes over four chunks and is still reported once.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitterTest,
    testing::Values(SplitCase{"OneChunkManyLines", {"one\ntwo\nthree\n"}, {"one", "two", "three"}},
                    SplitCase{
                        "LineAcrossChunks", {"{\"a\"", ":", "1}\n{}", "\n"}, {"{\"a\":1}", "{}"}},
                    SplitCase{"CarriageReturnDropped", {"one\r\ntwo\r", "\n"}, {"one", "two"}},
                    SplitCase{"BlankLinesSkipped", {"\n\n \t\nx\n\r\n"}, {"x"}},
                    SplitCase{"LastLineWithoutNewline", {"x\ny"}, {"x", "y"}},
                    SplitCase{"ExactlyAtLimit", {atLimit + "\n"}, {atLimit}},
                    SplitCase{"AtLimitWithCarriageReturn", {atLimit + "\r\n"}, {atLimit}},
                    SplitCase{"OneByteOverLimit", {overLimit + "\nok\n"}, {"<too long>", "ok"}},
                    SplitCase{"OverLimitInPieces",
                              {"aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa", "aaa\nok"},
                              {"<too long>", "ok"}},
                    SplitCase{"OverLimitAtEndOfInput", {overLimit}, {"<too long>"}},
                    SplitCase{"TwoLongLinesReportedOnceEach",
                              {overLimit + "\n" + overLimit + overLimit + "\n"},
                              {"<too long>", "<too long>"}}),
    [](const auto& info) { return info.param.name; });

} // namespace
