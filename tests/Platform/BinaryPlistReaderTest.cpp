/*
 * Checks BinaryPlistReader against generated and hand-built binary property lists. A full round
 * trip must match both the original value and the general reader PlistValue::fromBytes. A string
 * holding a NUL must keep its length, and each damaged input in a table must be refused. Small
 * inputs are built byte by byte with bplist, which lays out the header, then the objects, then
 * their offset table, then the 32-byte trailer.
 */
#include "Platform/BinaryPlistReader.h"

#include "Platform/PlistBounds.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A binary property list from object bodies given in object order, one-byte offsets and
// references, the first object at the top.
QByteArray bplist(const QList<QByteArray>& objects, quint64 top = 0) {
    // Each object's start is recorded as one byte, so the header and objects together must stay
    // under 256 bytes for the table to be right.
    QByteArray bytes("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        table.append(char(bytes.size()));
        bytes.append(object);
    }
    const char tableOffset = char(bytes.size());
    bytes.append(table);
    QByteArray trailer(32, '\0');
    // Trailer bytes 6 and 7 give the offset size and the reference size, both one byte here.
    trailer[6] = 1;
    trailer[7] = 1;
    // Only the last byte of each eight-byte trailer field is set, so the object count, the top
    // index and the table offset must each fit in one byte.
    trailer[15] = char(objects.size());
    trailer[23] = char(top);
    trailer[31] = tableOffset;
    return bytes + trailer;
}

QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

TEST(BinaryPlistReader, ReadsWhatTheGeneralReaderReads) {
    const PlistValue value = PlistValue::dictionary({
        {"array", PlistValue::array({PlistValue::integer(7), PlistValue::integer(-5),
                                     PlistValue::integer(70'000), PlistValue::integer(1LL << 40),
                                     PlistValue::boolean(true), PlistValue::boolean(false)})},
        {"real", PlistValue::real(1.5)},
        {"date",
         PlistValue::date(QDateTime(QDate(2024, 3, 10), QTime(20, 9, 30), QTimeZone::utc()))},
        {"data", PlistValue::data(QByteArray("\0\1\2", 3))},
        {"ascii", PlistValue::string(QStringLiteral("plain text longer than fifteen"))},
        {"unicode", PlistValue::string(QStringLiteral("Zürich \U0001F30D"))},
        {"nested", PlistValue::dictionary({{"empty", PlistValue::array({})}})},
    });
    const QByteArray bytes = value.toBinary();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(BinaryPlistReader::read(bytes), PlistValue::fromBytes(bytes));
    EXPECT_EQ(BinaryPlistReader::read(bytes), value);
}

TEST(BinaryPlistReader, AStringHoldingNulIsReadWithItsLength) {
    // The expected three-unit string shows that the reader takes the length from the object's
    // header and does not stop at the NUL.
    const auto read = BinaryPlistReader::read(bplist({bytesOf({0x53, 'a', 0, 'b'})}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toString(), QString::fromUtf16(u"a\0b", 3));
}

TEST(BinaryPlistReader, DamagedOrHostileInputIsUnreadable) {
    PlistValue deep = PlistValue::array({});
    // The loop runs deepestNesting + 1 times around the first empty array, so the result nests
    // more levels than the bound allows.
    for (int level = 0; level <= PlistBounds::deepestNesting; ++level)
        deep = PlistValue::array({deep});
    QList<QByteArray> nested;
    // Each array holds the next one; the last is empty.
    for (int level = 0; level < 100; ++level)
        nested.append(level < 99 ? bytesOf({0xA1, level + 1}) : bytesOf({0xA0}));
    // Every array refers to the next one twice: a few bytes that would expand to 2^40 values.
    QList<QByteArray> doubling;
    // Object 39 is a one-byte leaf, and each earlier array names the next one twice, so a full
    // walk would visit that leaf 2^39 times.
    for (int level = 0; level < 40; ++level)
        doubling.append(level < 39 ? bytesOf({0xA2, level + 1, level + 1}) : bytesOf({0x09}));
    QByteArray wrongSizes = bplist({bytesOf({0x09})});
    // Size minus 26 is trailer byte 6, the offset size, so the file now claims three-byte offsets.
    wrongSizes[wrongSizes.size() - 26] = 3;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header only", QByteArray("bplist00")},
        {"truncated", bplist({bytesOf({0x09})}).chopped(1)},
        {"offset size of three", wrongSizes},
        {"top object out of range", bplist({bytesOf({0x09})}, 1)},
        {"array referring past the objects", bplist({bytesOf({0xA1, 5})})},
        {"array holding itself", bplist({bytesOf({0xA1, 0})})},
        {"string longer than the file", bplist({bytesOf({0x5F, 0x10, 200, 'a'})})},
        {"count of sixteen bytes", bplist({bytesOf({0x5F, 0x14, 1})})},
        {"dictionary key that is not a string", bplist({bytesOf({0xD1, 1, 1}), bytesOf({0x09})})},
        {"null", bplist({bytesOf({0x00})})},
        {"unknown kind", bplist({bytesOf({0x80, 1})})},
        {"date that is not a number", bplist({bytesOf({0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0})})},
        {"nesting deeper than the bound", deep.toBinary()},
        {"shared arrays expanding beyond the bytes", bplist(doubling)},
    };
    // Every case must give an empty result; the streamed text names the case that failed.
    for (const Case& c : cases)
        EXPECT_FALSE(BinaryPlistReader::read(c.bytes)) << c.what;

    // A hundred levels are fine; the bound is for nesting, not for ordinary depth.
    EXPECT_TRUE(BinaryPlistReader::read(bplist(nested)));
}

} // namespace
