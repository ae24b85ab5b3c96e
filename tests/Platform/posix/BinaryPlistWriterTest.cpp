/*
 * Tests BinaryPlistWriter by writing lists and reading them back through BinaryPlistLayout and
 * BinaryPlistObjects. The tests give the writer the object count up front, call beginObject before
 * each object's marker, references or string, and finish with the top object's index.
 */
#include "Platform/posix/BinaryPlistWriter.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistLayout.h"
#include "Platform/posix/BinaryPlistObjects.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// An array of `count` texts "0", "1", …, the array first.
std::string arrayOfTexts(std::uint64_t count) {
    // count + 1 objects: the array and one text for each element.
    BinaryPlistWriter writer(count + 1, BinaryPlistWriter::Widths::powersOfTwo);
    writer.beginObject();
    writer.arrayMarker(count);
    for (std::uint64_t index = 0; index < count; ++index) {
        // Object index + 1 holds the text of index, so array element n reads back as the text of
        // n.
        writer.reference(index + 1);
    }
    for (std::uint64_t index = 0; index < count; ++index) {
        writer.beginObject();
        writer.asciiString(std::to_string(index));
    }
    return writer.finish(0);
}

// Counts, references and offsets take as many bytes as their largest value needs, and what is
// written reads back object by object.
TEST(BinaryPlistWriter, WidthsGrowWithTheListAndEveryObjectReadsBack) {
    const struct {
        std::uint64_t count;
        unsigned referenceSize;
        unsigned offsetSize;
    } cases[] = {{0, 1, 1}, {14, 1, 1}, {15, 1, 1}, {100, 1, 2}, {256, 2, 2}, {70'000, 4, 4}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.count);
        const std::string bytes = arrayOfTexts(test.count);
        const auto layout = BinaryPlistLayout::parse(bytes);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->referenceSize(), test.referenceSize);
        EXPECT_EQ(layout->offsetSize(), test.offsetSize);
        EXPECT_EQ(layout->objectCount(), test.count + 1);
        const auto array = layout->header(*layout->offsetOf(layout->topObject()));
        ASSERT_TRUE(array);
        EXPECT_EQ(array->kind, BinaryPlistKind::array);
        EXPECT_EQ(array->count, test.count);
        const BinaryPlistObjects objects(*layout);
        for (std::uint64_t index = 0; index < test.count; ++index) {
            // References lie back to back from the array's contents, each referenceSize bytes
            // wide.
            const auto object =
                layout->referenceAt(array->contents + index * layout->referenceSize());
            const auto text = objects.bytes(*layout->header(*layout->offsetOf(*object)));
            ASSERT_EQ(text, std::to_string(index));
        }
    }
}

TEST(BinaryPlistWriter, TextsOutsideASCIIAreWrittenAsUTF16) {
    BinaryPlistWriter writer(3, BinaryPlistWriter::Widths::powersOfTwo);
    writer.beginObject();
    writer.arrayMarker(2);
    writer.reference(1);
    writer.reference(2);
    writer.beginObject();
    writer.string(u"Asia/Tokyo");
    writer.beginObject();
    writer.string(u"Zürich");
    const std::string bytes = writer.finish(0);
    EXPECT_NE(bytes.find("\x5A"
                         "Asia/Tokyo"),
              std::string::npos);
    // Thirteen bytes: the marker for six UTF-16 units, then each unit high byte first. The literal
    // is split before "c" because "\x00c" would read as one hex escape.
    EXPECT_NE(bytes.find(std::string("\x66\x00Z\x00\xFC\x00r\x00i\x00"
                                     "c\x00h",
                                     13)),
              std::string::npos);
}

} // namespace
