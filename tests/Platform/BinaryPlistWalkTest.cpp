#include "Platform/posix/BinaryPlistWalk.h"

#include "BinaryPlistBuilder.h"
#include "Platform/BinaryPlistReader.h"
#include "Platform/PlistBounds.h"

#include <gtest/gtest.h>

namespace {

using ObjectHeader = BinaryPlistWalk::ObjectHeader;

// Takes every object as it is and counts the values it visits, so that only the walk's own rules
// refuse an input.
struct ValueCounter {
    using Value = quint64;
    std::optional<Value> leaf(quint64, const ObjectHeader&) { return 1; }
    template <typename Elements>
    std::optional<Value> container(const ObjectHeader&, Elements& all) {
        Value values = 1;
        for (quint64 index = 0; index < all.size(); ++index) {
            const std::optional<Value> below = all.visit(index);
            if (!below)
                return std::nullopt;
            values += *below;
        }
        return values;
    }
};

std::optional<quint64> valuesWalked(const QByteArray& bytes, quint64 mostValues = 1'000'000) {
    const std::string_view data(bytes.constData(), std::size_t(bytes.size()));
    const auto layout = BinaryPlistLayout::parse(data);
    if (!layout)
        return std::nullopt;
    ValueCounter counter;
    return BinaryPlistWalk(*layout, {PlistBounds::deepestNesting, mostValues}).walk(counter);
}

// Dictionaries nested `depth` deep, each holding the next under the key "k"; the last is empty.
QByteArray nestedDictionaries(int depth) {
    BinaryPlistBuilder objects;
    const int key = objects.add(BinaryPlistBuilder::ascii("k"));
    int inner = objects.add(BinaryPlistBuilder::container(char(0xD0), {}));
    for (int level = 1; level < depth; ++level)
        inner = objects.add(BinaryPlistBuilder::dictionary(key, inner));
    return objects.bytes(inner);
}

// A dictionary whose one value is an array that holds the dictionary again.
QByteArray cycleThroughADictionary() {
    BinaryPlistBuilder objects;
    const int key = objects.add(BinaryPlistBuilder::ascii("k"));
    objects.add(BinaryPlistBuilder::dictionary(key, 2));
    objects.add(BinaryPlistBuilder::array({1}));
    return objects.bytes(1);
}

// The top array holds one shared array twice, and that array holds a string.
QByteArray sharedArray() {
    BinaryPlistBuilder objects;
    const int text = objects.add(BinaryPlistBuilder::ascii("Asia/Tokyo"));
    const int shared = objects.add(BinaryPlistBuilder::array({text}));
    return objects.bytes(objects.add(BinaryPlistBuilder::array({shared, shared})));
}

// The top array holds a shared array (which holds an empty one) first, then a chain of arrays
// that reaches the same shared array again at the deepest level a container may open: met
// there, its empty array lies one level too deep, though it was fine where it was met first.
QByteArray sharedArrayMetAgainTooDeep() {
    BinaryPlistBuilder objects;
    const int shared =
        objects.add(BinaryPlistBuilder::array({objects.add(BinaryPlistBuilder::array({}))}));
    int chain = shared;
    // 510 arrays around it: the shared array opens at depth 511, its empty array at 512.
    for (int level = 1; level < PlistBounds::deepestNesting - 1; ++level)
        chain = objects.add(BinaryPlistBuilder::array({chain}));
    return objects.bytes(objects.add(BinaryPlistBuilder::array({shared, chain})));
}

QByteArray arrayClaiming(quint32 count) {
    BinaryPlistBuilder objects;
    const int text = objects.add(BinaryPlistBuilder::ascii("vertical"));
    QByteArray array = BinaryPlistBuilder::array({text});
    array[5] = char(count);
    return objects.bytes(objects.add(array));
}

QByteArray arrayReferringTo(int object) {
    BinaryPlistBuilder objects;
    return objects.bytes(objects.add(BinaryPlistBuilder::array({object})));
}

// Each rule holds for both readers that walk a binary property list: the saved-list reader and
// the check before the general reader.
TEST(BinaryPlistWalk, BothReadersKeepTheSharedRules) {
    BinaryPlistBuilder loop;
    loop.add(BinaryPlistBuilder::array({0}));
    const struct {
        const char* name;
        QByteArray bytes;
        bool sound;
    } cases[] = {
        {"arrays nested 512 deep", nestedBinaryArrays(PlistBounds::deepestNesting), true},
        {"arrays nested 513 deep", nestedBinaryArrays(PlistBounds::deepestNesting + 1), false},
        {"dictionaries nested 512 deep", nestedDictionaries(PlistBounds::deepestNesting), true},
        {"dictionaries nested 513 deep", nestedDictionaries(PlistBounds::deepestNesting + 1),
         false},
        {"an array holding itself", loop.bytes(0), false},
        {"a dictionary held by its own value", cycleThroughADictionary(), false},
        {"an array shared twice is no cycle", sharedArray(), true},
        {"a shared array met again too deep", sharedArrayMetAgainTooDeep(), false},
        {"a reference past the last object", arrayReferringTo(1), false},
        {"references running past the objects", arrayClaiming(200), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(valuesWalked(test.bytes).has_value(), test.sound);
        EXPECT_EQ(PlistBounds::acceptable(test.bytes), test.sound);
        EXPECT_EQ(BinaryPlistReader::read(test.bytes).has_value(), test.sound);
    }
}

// A shared object counts at every reference, and the budget is exact.
TEST(BinaryPlistWalk, CountsSharedValuesAtEveryVisitAgainstTheBudget) {
    const QByteArray bytes = sharedArray();
    EXPECT_EQ(valuesWalked(bytes), 5u);
    EXPECT_EQ(valuesWalked(bytes, 5), 5u);
    EXPECT_EQ(valuesWalked(bytes, 4), std::nullopt);
}

} // namespace
