/*
 * Tests BinaryPlistLayout, which checks a binary property list's header and trailer against the
 * data size and then answers bounded reads of offsets, numbers, references and object headers.
 * plist() builds each input from the eight-byte "bplist00" header, the objects and offset table,
 * and a 32-byte trailer. Many cases put values near 2^64 to check that sums and products of
 * counts, widths and offsets cannot wrap around into a passing bounds check.
 */
#include "Platform/posix/BinaryPlistLayout.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The largest 64-bit value, for the bounds checks near 2^64.
constexpr std::uint64_t most = UINT64_MAX;

// Writes `width` bytes, most significant first. Positions past the eighth are zero bytes, which
// also avoids shifting a 64-bit value by 64; bigEndian(8, 9) is eight zero bytes, then 0x08.
std::string bigEndian(std::uint64_t value, unsigned width) {
    std::string bytes;
    for (unsigned k = width; k-- > 0;) {
        bytes.push_back(k < 8 ? static_cast<char>(value >> (8 * k)) : '\0');
    }
    return bytes;
}

// The defaults describe oneObject: one-byte widths, a single object as the top object, and the
// offset table at 9, right after the object at 8.
struct Trailer {
    unsigned offsetSize = 1;
    unsigned referenceSize = 1;
    std::uint64_t objectCount = 1;
    std::uint64_t topObject = 0;
    std::uint64_t table = 9;
};

// "bplist00", then `body` (objects and offset table), then `trailer`.
std::string plist(const std::string& body, const Trailer& trailer) {
    // Six zero bytes, the two widths and three eight-byte fields make the trailer 6 + 1 + 1 + 24 =
    // 32 bytes.
    return "bplist00" + body + std::string(6, '\0') + static_cast<char>(trailer.offsetSize) +
           static_cast<char>(trailer.referenceSize) + bigEndian(trailer.objectCount, 8) +
           bigEndian(trailer.topObject, 8) + bigEndian(trailer.table, 8);
}

// One object, the byte 0x09, at offset 8 and its one-byte offset right after it.
const std::string oneObject = std::string("\x09\x08", 2);

TEST(BinaryPlistLayout, TrailerIsCheckedAgainstTheDataSize) {
    // In the wrap cases, 2^63 objects at width 2 come to 2^64 table bytes, which wraps to 0.
    // "shorter than header and trailer" has 39 bytes, one short of the 8 + 32 needed. "table where
    // the trailer starts" puts the table at 10, where no offset byte lies before the trailer.
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"one object", plist(oneObject, {}), true},
        {"offsets three bytes wide", plist("\x09" + bigEndian(8, 3), {.offsetSize = 3}), true},
        {"offsets eight bytes wide", plist("\x09" + bigEndian(8, 8), {.offsetSize = 8}), true},
        {"offset width 0", plist(oneObject, {.offsetSize = 0}), false},
        {"offset width 9", plist("\x09" + bigEndian(8, 9), {.offsetSize = 9}), false},
        {"reference width 0", plist(oneObject, {.referenceSize = 0}), false},
        {"reference width 9", plist(oneObject, {.referenceSize = 9}), false},
        {"no objects", plist(oneObject, {.objectCount = 0}), false},
        {"top object past the last", plist(oneObject, {.topObject = 1}), false},
        {"top object near 2^64", plist(oneObject, {.topObject = most}), false},
        {"object count one more than the table holds", plist(oneObject, {.objectCount = 2}), false},
        // Multiplied by the offset width, these wrap around to a small table.
        {"object count near 2^64", plist(oneObject, {.objectCount = most, .topObject = 0}), false},
        {"object count 2^63 of width 2",
         plist("\x09" + bigEndian(8, 2), {.offsetSize = 2, .objectCount = 1ULL << 63}), false},
        {"table at the very end of the objects, holding nothing",
         plist("\x09", {.objectCount = 0, .table = 9}), false},
        {"table inside the header", plist(oneObject, {.table = 7}), false},
        {"table where the trailer starts", plist(oneObject, {.table = 10}), false},
        {"table offset near 2^64", plist(oneObject, {.table = most}), false},
        {"trailer only", plist("", {.objectCount = 0, .table = 8}), false},
        {"cut short", plist(oneObject, {}).substr(1), false},
        {"another header", "bplist01" + plist(oneObject, {}).substr(8), false},
        {"shorter than header and trailer", std::string("bplist00") + std::string(31, '\0'), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(BinaryPlistLayout::parse(test.bytes).has_value(), test.valid);
    }
}

// The table of four one-byte offsets starts at 10, after the two object bytes at 8 and 9. Only
// offsets in [8, 10) point among the objects, so 7 and 10 give nothing.
TEST(BinaryPlistLayout, ObjectOffsetsPointAmongTheObjects) {
    // Objects 0 to 3 at 8, 7 (inside the header), 10 (the table itself) and 9 (the last byte
    // before the table).
    const std::string bytes =
        plist(std::string("\x09\x09\x08\x07\x0A\x09", 6), {.objectCount = 4, .table = 10});
    const auto layout = BinaryPlistLayout::parse(bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->offsetOf(0), 8u);
    EXPECT_EQ(layout->offsetOf(1), std::nullopt);
    EXPECT_EQ(layout->offsetOf(2), std::nullopt);
    EXPECT_EQ(layout->offsetOf(3), 9u);
    // Index 4 is past the object count, as is `most`.
    EXPECT_EQ(layout->offsetOf(4), std::nullopt);
    EXPECT_EQ(layout->offsetOf(most), std::nullopt);
}

TEST(BinaryPlistLayout, BoundsHoldNearTwoToTheSixtyFour) {
    const std::string bytes = plist(oneObject, {});
    const auto layout = BinaryPlistLayout::parse(bytes);
    ASSERT_TRUE(layout);
    // The objects span [8, 9). An empty range at 9 fits, but one byte at 10 or two bytes from 8 do
    // not.
    EXPECT_TRUE(layout->fits(9, 0));
    EXPECT_TRUE(layout->fits(8, 1));
    EXPECT_FALSE(layout->fits(8, 2));
    EXPECT_FALSE(layout->fits(10, 0));
    EXPECT_FALSE(layout->fits(8, most));
    // With the third argument, 2^63 times 2 would wrap to 0 in 64 bits, so the check must not take
    // that product at face value.
    EXPECT_FALSE(layout->fits(8, (most >> 1) + 1, 2));
    EXPECT_FALSE(layout->fits(most, 1));
    EXPECT_EQ(layout->number(8, 1), 0x09u);
    // Reading zero bytes gives 0. Reading nine bytes is wider than a 64-bit number, so it gives
    // nothing.
    EXPECT_EQ(layout->number(9, 0), 0u);
    EXPECT_EQ(layout->number(8, 2), std::nullopt);
    EXPECT_EQ(layout->number(8, 9), std::nullopt);
    EXPECT_EQ(layout->number(most, 1), std::nullopt);
    EXPECT_EQ(layout->referenceAt(8), 0x09u);
    // A reference at 9 would be read from the offset table, outside the objects.
    EXPECT_EQ(layout->referenceAt(9), std::nullopt);
}

// The expected headers show the marker's high nibble as the kind and its low nibble as the count,
// with contents after the marker: 0x53 gives {0x5, 3, 9}. A low nibble of 0xF makes the count an
// integer object after the marker, so "\x5F\x10\x10" gives count 16 with contents at 11. The
// literals are split before "abc" because those letters would continue the hex escape.
TEST(BinaryPlistLayout, HeadersReadTheirCount) {
    using Header = BinaryPlistLayout::ObjectHeader;
    const struct {
        const char* name;
        std::string object;
        std::optional<Header> header;
    } cases[] = {
        {"count in the marker",
         "\x53"
         "abc",
         Header{0x5, 3, 9}},
        {"count in a one-byte integer", "\x5F\x10\x10" + std::string(16, 'a'), Header{0x5, 16, 11}},
        {"count in an eight-byte integer", "\xAF\x13" + bigEndian(1, 8) + "\x00",
         Header{0xA, 1, 18}},
        // Not cut to a smaller type: the reader compares it with what the bytes hold.
        {"count of 2^64 - 1", std::string("\xDF\x13") + bigEndian(most, 8), Header{0xD, most, 18}},
        {"integer marker keeps its size bits", "\x1F", Header{0x1, 15, 9}},
        {"count in no integer", "\x5F\x20\x01", std::nullopt},
        {"count in a sixteen-byte integer", "\x5F\x14" + std::string(16, '\x01'), std::nullopt},
        {"count cut off by the table", "\x4F\x11\x01", std::nullopt},
        {"count marker cut off by the table", "\x6F", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The object is followed by its one-byte offset 0x08, so the table starts right after the
        // object, at 8 + its size.
        const std::string bytes = plist(test.object + '\x08', {.table = 8 + test.object.size()});
        const auto layout = BinaryPlistLayout::parse(bytes);
        ASSERT_TRUE(layout);
        const auto header = layout->header(8);
        ASSERT_EQ(header.has_value(), test.header.has_value());
        if (header) {
            EXPECT_EQ(header->kind, test.header->kind);
            EXPECT_EQ(header->count, test.header->count);
            EXPECT_EQ(header->contents, test.header->contents);
        }
    }
}

} // namespace
