/*
 * Tests PlistValue: values of each property-list type are built with its factory functions,
 * written by toBinary, read back by fromBytes from binary or XML, and compared with ==. The
 * writer's output is pinned twice: by SHA-256 digests of fixed values, and by checking that the
 * plist library parses and re-serializes those bytes unchanged. Hostile inputs, hand-built with
 * BinaryPlistBuilder or as XML text, must make fromBytes return no value without crashing. The
 * remaining tests fix equality across types and for NaN and signed zero, the clamping of
 * out-of-range dates, and the neutral results of accessors asked for the wrong type.
 */
#include "Platform/PlistValue.h"

#include "BinaryPlistBuilder.h"

#include <QCryptographicHash>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <plist/plist.h>
#include <vector>

namespace {

// One dictionary entry per kind of value: both integer extremes, a negative real, dates with
// milliseconds (one named as before the reference date), non-ASCII text and empty containers. A
// round trip that drops or converts any of them shows up.
PlistValue everyType() {
    return PlistValue::dictionary({
        {"data", PlistValue::data(QByteArray("\x00\x01\xff", 3))},
        {"string", PlistValue::string(QStringLiteral("Zürich – 東京"))},
        {"true", PlistValue::boolean(true)},
        {"false", PlistValue::boolean(false)},
        {"integer", PlistValue::integer(42)},
        {"negative", PlistValue::integer(-7)},
        {"large", PlistValue::integer(INT64_MAX)},
        {"smallest", PlistValue::integer(INT64_MIN)},
        {"real", PlistValue::real(-2.5)},
        {"date", PlistValue::date(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0, 250), Qt::UTC))},
        {"before reference date",
         PlistValue::date(QDateTime(QDate(1999, 5, 1), QTime(8, 30, 0, 500), Qt::UTC))},
        {"array", PlistValue::array(
                      {PlistValue::string("a"), PlistValue::integer(1), PlistValue::array({})})},
        {"empty dictionary", PlistValue::dictionary({})},
    });
}

// Each key is compared alone under its own trace, so a failure names the value that changed before
// the whole dictionary is compared.
TEST(PlistValue, BinaryRoundTripKeepsEveryTypeAndValue) {
    const PlistValue original = everyType();
    const QByteArray bytes = original.toBinary();
    // A binary property list starts with the magic bplist00, so this confirms toBinary chose the
    // binary form.
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    const std::optional<PlistValue> decoded = PlistValue::fromBytes(bytes);
    ASSERT_TRUE(decoded);
    for (const auto& [key, value] : original.toDictionary()) {
        SCOPED_TRACE(key.toStdString());
        const auto found = decoded->toDictionary().find(key);
        ASSERT_NE(found, decoded->toDictionary().end());
        EXPECT_EQ(found->second.type(), value.type());
        EXPECT_TRUE(found->second == value);
    }
    EXPECT_TRUE(*decoded == original);
}

// Values that take every rule of the binary writer: which equal values are shared, how wide
// numbers, counts, references and offsets are, texts outside ASCII and beyond the first plane, a
// NUL inside a text, dates beyond what the reader holds.
PlistValue sharedAndUnshared() {
    // The one text appears twice in an array, as a dictionary value and as a key spelled the same,
    // so sharing across keys, values and array items is exercised. Equal values built separately,
    // like the two "é", test sharing by value rather than by identity.
    const PlistValue text = PlistValue::string("labelTime24");
    return PlistValue::dictionary({
        {"texts", PlistValue::array({text, text, PlistValue::string("é"), PlistValue::string("é"),
                                     PlistValue::string("🌍 x"), PlistValue::string(""),
                                     PlistValue::string(QString::fromUtf16(u"a\0b", 3)),
                                     PlistValue::string(QString(QChar(0xD800)))})},
        {"labelTime24", text},
        {"numbers",
         PlistValue::array({PlistValue::integer(5), PlistValue::integer(5), PlistValue::integer(0),
                            PlistValue::integer(255), PlistValue::integer(256),
                            PlistValue::integer(65'536), PlistValue::integer(16'777'216),
                            PlistValue::integer(4'294'967'296), PlistValue::integer(INT64_MIN)})},
        {"reals", PlistValue::array(
                      {PlistValue::real(0.5), PlistValue::real(0.5), PlistValue::real(0.1),
                       PlistValue::real(-0.0), PlistValue::real(0.0), PlistValue::real(NAN),
                       PlistValue::real(NAN), PlistValue::real(INFINITY), PlistValue::real(5.0)})},
        {"dates", PlistValue::array(
                      {PlistValue::date(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 123), Qt::UTC)),
                       PlistValue::date(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 123), Qt::UTC)),
                       PlistValue::date(QDateTime(QDate(1999, 5, 1), QTime(8, 30, 0, 1), Qt::UTC)),
                       PlistValue::date(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC)),
                       PlistValue::date(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC)),
                       PlistValue::date(QDateTime())})},
        {"data",
         PlistValue::array({PlistValue::data("ab"), PlistValue::data("ab"), PlistValue::data({})})},
        {"flags", PlistValue::array({PlistValue::boolean(true), PlistValue::boolean(true),
                                     PlistValue::boolean(false)})},
        {"containers", PlistValue::array({PlistValue::array({}), PlistValue::array({}),
                                          PlistValue::dictionary({}),
                                          PlistValue::dictionary({{"texts", text}})})},
    });
}

// `count` different integers: as many objects, and more than a few bytes.
PlistValue manyIntegers(int count) {
    // With the enclosing array the value has count + 1 objects: 254 gives 255 objects and 65,535
    // gives 65,536, as the labels below say.
    PlistValue::Array items;
    for (int index = 0; index < count; ++index)
        items.push_back(PlistValue::integer(index));
    return PlistValue::array(std::move(items));
}

// The SHA-256 digests of what the settings file has always held for these values: a change of
// writer keeps every byte.
TEST(PlistValue, TheBinaryWriterKeepsItsBytes) {
    // Each case hashes the whole toBinary output, so any change of a byte, of object order or of a
    // width gives a different digest. The object-count cases sit on either side of 256 and reach
    // 65,536 objects, and the last case pushes offsets past 64 KiB.
    const struct {
        const char* name;
        PlistValue value;
        const char* digest;
    } cases[] = {
        {"shared and unshared values", sharedAndUnshared(),
         "654ae5e398d8eec1606e4873c9ea141e30db9683064d1c5ff67b5c09d699455e"},
        {"an empty dictionary", PlistValue::dictionary({}),
         "9261ecceda608ef174256e5fdc774c1e6e3dcf533409c1bc393d490d01c713f1"},
        {"255 objects", manyIntegers(254),
         "70f14850ab8a98a013a6dbbdb19d7041e02fa00075108ec79f03b9e81d5629a9"},
        {"256 objects", manyIntegers(255),
         "ca8b9d0e1b4c5447b4baaf60ddd556a6e544802b49a29971d20e7d14edaea89c"},
        {"65,536 objects", manyIntegers(65'535),
         "ab8eb28a23b074095dd7ed7598426a0b121b4fa1827cf75235f539a180b9578c"},
        {"a file past 64 KiB",
         PlistValue::array(
             {PlistValue::data(QByteArray(70'000, 'x')), PlistValue::string(QString(300, u'é'))}),
         "976915e109a714bf86c931db21799710bcd4f2186debc146d9e97683b331424c"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(QCryptographicHash::hash(test.value.toBinary(), QCryptographicHash::Sha256)
                      .toHex()
                      .toStdString(),
                  test.digest);
    }
}

// The library, reading what was written and writing it again, makes the same bytes: objects are
// shared, ordered and sized as it does. Equal data values are left out: the library shares them
// only when their nodes' addresses happen to hash alike, so its bytes for them vary by run.
TEST(PlistValue, TheLibraryWritesTheWrittenBytesAgainAsTheyAre) {
    // The data entry is removed from a copy, so every other sharing rule stays in the comparison.
    PlistValue::Dictionary shared = sharedAndUnshared().toDictionary();
    shared.erase("data");
    // manyIntegers(70'000) yields 70,001 objects, more than two-byte references can address.
    for (const PlistValue& value :
         {everyType(), PlistValue::dictionary(shared), manyIntegers(70'000)}) {
        const QByteArray bytes = value.toBinary();
        plist_t root = nullptr;
        // When parsing fails, root stays null and the assertion ends the test.
        plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
        ASSERT_TRUE(root);
        char* again = nullptr;
        uint32_t length = 0;
        // The library allocates the buffer it writes; it is freed with plist_to_bin_free, and the
        // tree with plist_free. Comparing hex strings makes a mismatch print readable bytes.
        plist_to_bin(root, &again, &length);
        EXPECT_EQ(QByteArray(again, qsizetype(length)).toHex().toStdString(),
                  bytes.toHex().toStdString());
        plist_to_bin_free(again);
        plist_free(root);
    }
}

// Equality checks type before value. True and 1, 1 and 1.0, a string and data of the same
// characters, and two empty containers of different kinds all differ.
TEST(PlistValue, EqualityNeverConvertsBetweenTypes) {
    EXPECT_FALSE(PlistValue::boolean(true) == PlistValue::integer(1));
    EXPECT_FALSE(PlistValue::integer(1) == PlistValue::real(1.0));
    EXPECT_FALSE(PlistValue::string("1") == PlistValue::data("1"));
    EXPECT_FALSE(PlistValue::array({}) == PlistValue::dictionary({}));
    EXPECT_TRUE(PlistValue::array({PlistValue::integer(1)}) ==
                PlistValue::array({PlistValue::integer(1)}));
}

// fromBytes also takes XML, where each element maps to its typed value and the base64 data element
// to raw bytes.
TEST(PlistValue, ReadsXmlPropertyLists) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>name</key><string>Tokyo</string>
  <key>count</key><integer>3</integer>
  <key>on</key><true/>
  <key>blob</key><data>AAEC</data>
</dict></plist>)";
    const std::optional<PlistValue> value = PlistValue::fromBytes(xml);
    ASSERT_TRUE(value);
    const PlistValue::Dictionary& entries = value->toDictionary();
    EXPECT_EQ(entries.at("name").toString(), "Tokyo");
    EXPECT_EQ(entries.at("count").toInteger(), 3);
    EXPECT_TRUE(entries.at("on").toBoolean());
    EXPECT_EQ(entries.at("blob").toData(), QByteArray("\x00\x01\x02", 3));
}

TEST(PlistValue, RejectsBytesThatAreNoPropertyList) {
    // The first 40 bytes keep the bplist00 header but lose the end of the file, where the binary
    // format keeps its trailer.
    const QByteArray truncated = everyType().toBinary().left(40);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello"), QByteArray("bplist00"),
                                    truncated, QByteArray("<plist><dict><key>a</key>")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_FALSE(PlistValue::fromBytes(bytes));
    }
}

// Builds depth nested empty arrays in XML; as the cases below require, 512 levels are read and 513
// are not.
QByteArray nestedXml(int depth) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" +
           QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth) +
           "</plist>";
}

// Each level refers twice to the one below: tiny as a file, 2^levels values when expanded.
QByteArray sharedBinary(int levels) {
    // Each level adds one object, so 64 levels stay about 65 objects while expanding them would
    // reach 2^64 strings. Sixteen levels, 65,536 strings when expanded, must still be read.
    BinaryPlistBuilder objects;
    int below = objects.add(BinaryPlistBuilder::ascii("x"));
    for (int level = 0; level < levels; ++level)
        below = objects.add(BinaryPlistBuilder::array({below, below}));
    return objects.bytes(below);
}

// Key and value are already-encoded objects, so either can be an ASCII or UTF-16 string with any
// bytes inside.
QByteArray stringInDictionaryBinary(const QByteArray& key, const QByteArray& value) {
    BinaryPlistBuilder objects;
    const int keyObject = objects.add(key);
    const int valueObject = objects.add(value);
    return objects.bytes(objects.add(BinaryPlistBuilder::dictionary(keyObject, valueObject)));
}

// Key and value go into the XML unescaped, so a NUL byte reaches the parser as it is.
QByteArray xmlDictionary(const QByteArray& key, const QByteArray& value) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>" + key + "</key><string>" +
           value + "</string></dict></plist>";
}

TEST(PlistValueHostileInput, IsRefusedWithoutCrashingAndItsNeighboursAreRead) {
    // Object 0 is an array whose one element refers to object 0, and bytes(0) makes it the root,
    // so following references never ends.
    BinaryPlistBuilder loop;
    loop.add(BinaryPlistBuilder::array({0}));
    const QByteArray nul("a\0b", 3);
    const struct {
        const char* name;
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {"binary, nested 512 deep", nestedBinaryArrays(512), true},
        {"binary, nested 513 deep", nestedBinaryArrays(513), false},
        {"binary, nested 200000 deep", nestedBinaryArrays(200'000), false},
        {"XML, nested 512 deep", nestedXml(512), true},
        {"XML, nested 513 deep", nestedXml(513), false},
        {"XML, nested 1000000 deep", nestedXml(1'000'000), false},
        {"binary, shared 16 levels", sharedBinary(16), true},
        {"binary, shared 64 levels", sharedBinary(64), false},
        {"binary, an array holding itself", loop.bytes(0), false},
        {"binary, ASCII string",
         stringInDictionaryBinary(BinaryPlistBuilder::ascii("k"), BinaryPlistBuilder::ascii("ab")),
         true},
        {"binary, NUL in an ASCII string",
         stringInDictionaryBinary(BinaryPlistBuilder::ascii("k"), BinaryPlistBuilder::ascii(nul)),
         false},
        {"binary, NUL in a UTF-16 string",
         stringInDictionaryBinary(BinaryPlistBuilder::ascii("k"),
                                  BinaryPlistBuilder::utf16(QStringLiteral("é\u0000x"))),
         false},
        {"binary, NUL in a key",
         stringInDictionaryBinary(BinaryPlistBuilder::ascii(nul), BinaryPlistBuilder::ascii("v")),
         false},
        {"XML, NUL in a string", xmlDictionary("k", nul), false},
        {"XML, NUL in a key", xmlDictionary(nul, "v"), false},
    };
    // All cases run in one loop, and a valid UTF-16 string is read after them, so a refused input
    // must leave later reads working.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<PlistValue> value = PlistValue::fromBytes(test.bytes);
        EXPECT_EQ(value.has_value(), test.readable);
    }
    const std::optional<PlistValue> utf16 = PlistValue::fromBytes(stringInDictionaryBinary(
        BinaryPlistBuilder::ascii("k"), BinaryPlistBuilder::utf16(QStringLiteral("é東x"))));
    ASSERT_TRUE(utf16);
    EXPECT_EQ(utf16->toDictionary().at("k").toString(), QStringLiteral("é東x"));
}

// NaN equals NaN and -0.0 equals 0.0 under ==, while NaN still differs from 0.0. The same holds
// for the value read back from its binary form.
TEST(PlistValue, NotANumberEqualsItselfAlsoAfterTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PlistValue value = PlistValue::array({PlistValue::real(nan), PlistValue::real(-0.0)});
    EXPECT_TRUE(value == PlistValue::array({PlistValue::real(nan), PlistValue::real(0.0)}));
    EXPECT_FALSE(value == PlistValue::array({PlistValue::real(1.0), PlistValue::real(0.0)}));
    EXPECT_FALSE(PlistValue::real(nan) == PlistValue::real(0.0));
    const std::optional<PlistValue> decoded = PlistValue::fromBytes(value.toBinary());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::isnan(decoded->toArray().at(0).toReal()));
    EXPECT_TRUE(*decoded == value);
}

// A date within range reads back to the millisecond. Dates in 2100 and 1900 read as the latest and
// earliest the library holds, and writing such a clamped date again gives it back unchanged.
TEST(PlistValue, DatesBeyondWhatTheLibraryHoldsStayAtItsEnds) {
    const struct {
        QDateTime date;
        const char* read;
    } cases[] = {
        {QDateTime(QDate(2068, 5, 1), QTime(10, 0, 0, 250), Qt::UTC), "2068-05-01T10:00:00.250Z"},
        {QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC), "2069-01-19T03:14:07.999Z"},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC), "1932-12-13T20:45:51.001Z"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.read);
        const auto once = PlistValue::fromBytes(PlistValue::date(test.date).toBinary());
        ASSERT_TRUE(once);
        EXPECT_EQ(once->toDate().toString(Qt::ISODateWithMs), test.read);
        EXPECT_TRUE(*PlistValue::fromBytes(once->toBinary()) == *once);
    }
}

// Asked for the wrong type, the accessors give 0, false, empty data, an empty array and
// dictionary, and an invalid date instead of failing.
TEST(PlistValue, TypedAccessOfAnotherTypeGivesNeutralValues) {
    const PlistValue text = PlistValue::string("x");
    EXPECT_EQ(text.toInteger(), 0);
    EXPECT_FALSE(text.toBoolean());
    EXPECT_TRUE(text.toData().isEmpty());
    EXPECT_TRUE(text.toArray().empty());
    EXPECT_TRUE(text.toDictionary().empty());
    EXPECT_FALSE(text.toDate().isValid());
}

} // namespace
