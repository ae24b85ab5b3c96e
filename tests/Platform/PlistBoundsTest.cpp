#include "Platform/PlistBounds.h"

#include "BinaryPlistBuilder.h"
#include "Platform/PlistValue.h"

#include <gtest/gtest.h>

namespace {

// A dictionary of key "k" and value "v" whose marker claims `count` entries in an eight-byte
// integer.
QByteArray dictionaryClaiming(quint64 count) {
    BinaryPlistBuilder objects;
    const int key = objects.add(BinaryPlistBuilder::ascii("k"));
    const int value = objects.add(BinaryPlistBuilder::ascii("v"));
    QByteArray dictionary("\xDF\x13", 2);
    for (int shift = 56; shift >= 0; shift -= 8)
        dictionary += char(count >> shift);
    // The builder's references are four bytes wide.
    dictionary += QByteArray(3, '\0') + char(key) + QByteArray(3, '\0') + char(value);
    return objects.bytes(objects.add(dictionary));
}

TEST(PlistBounds, ContainerCountsAreComparedWithTheBytesWithoutWrapping) {
    const struct {
        const char* name;
        quint64 count;
        bool acceptable;
    } cases[] = {
        {"one entry", 1, true},
        {"two entries, one missing", 2, false},
        // Twice this is 2 modulo 2^64: the one entry's references.
        {"2^63 + 1 entries", (quint64(1) << 63) + 1, false},
        {"2^64 - 1 entries", ~quint64(0), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray bytes = dictionaryClaiming(test.count);
        EXPECT_EQ(PlistBounds::acceptable(bytes), test.acceptable);
        EXPECT_EQ(PlistValue::fromBytes(bytes).has_value(), test.acceptable);
    }
}

} // namespace
