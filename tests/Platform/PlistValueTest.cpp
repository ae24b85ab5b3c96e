#include "Platform/PlistValue.h"

#include <gtest/gtest.h>

namespace {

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

TEST(PlistValue, BinaryRoundTripKeepsEveryTypeAndValue) {
    const PlistValue original = everyType();
    const QByteArray bytes = original.toBinary();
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

TEST(PlistValue, EqualityNeverConvertsBetweenTypes) {
    EXPECT_FALSE(PlistValue::boolean(true) == PlistValue::integer(1));
    EXPECT_FALSE(PlistValue::integer(1) == PlistValue::real(1.0));
    EXPECT_FALSE(PlistValue::string("1") == PlistValue::data("1"));
    EXPECT_FALSE(PlistValue::array({}) == PlistValue::dictionary({}));
    EXPECT_TRUE(PlistValue::array({PlistValue::integer(1)}) ==
                PlistValue::array({PlistValue::integer(1)}));
}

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
    const QByteArray truncated = everyType().toBinary().left(40);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello"), QByteArray("bplist00"),
                                    truncated, QByteArray("<plist><dict><key>a</key>")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_FALSE(PlistValue::fromBytes(bytes));
    }
}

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
