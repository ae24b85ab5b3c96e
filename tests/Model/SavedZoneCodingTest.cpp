/*
 * Tests SavedZoneCoding, which stores the zone list as a binary property-list array of
 * dictionaries inside a data value. Helpers build raw entries and list data by hand, so the
 * decoder can be fed both valid and malformed input. The checks cover round trips with upper-case
 * ids and optional labels, and lenient reading of lower-case ids, XML and extra keys. They also
 * cover rejecting the whole list on any bad entry, and agreement between the list's own writer and
 * the general writer.
 */
#include "Model/SavedZone.h"

#include <gtest/gtest.h>

namespace {

// The same id as a parsed value and as the upper-case text the encoder writes.
const QUuid kTokyoId = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
const QString kTokyoIdText = QStringLiteral("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B");

// Builds one raw entry with the given id text and a Tokyo identifier; passing false leaves out
// isPinned, a required key.
PlistValue entry(const QString& id, bool withPinned = true) {
    PlistValue::Dictionary fields{{"id", PlistValue::string(id)},
                                  {"identifier", PlistValue::string("Asia/Tokyo")}};
    if (withPinned)
        fields.emplace("isPinned", PlistValue::boolean(true));
    return PlistValue::dictionary(fields);
}

PlistValue listData(PlistValue::Array entries) {
    // Wraps the entries as a binary array inside a data value, the form decode expects.
    return PlistValue::data(PlistValue::array(std::move(entries)).toBinary());
}

// Copies an entry's dictionary and sets or replaces one key.
PlistValue withField(const PlistValue& base, const QString& key, const PlistValue& value) {
    PlistValue::Dictionary fields = base.toDictionary();
    fields[key] = value;
    return PlistValue::dictionary(fields);
}

TEST(SavedZoneCoding, RoundTripsAsBinaryListWithUpperCaseIds) {
    const SavedZoneList zones{
        SavedZone{kTokyoId, "Asia/Tokyo", std::nullopt, true},
        SavedZone{QUuid::createUuid(), "Asia/Tokyo", QString(""), false},
        SavedZone{QUuid::createUuid(), "Mars/Base", QString(" Home "), false},
    };
    const QByteArray bytes = SavedZoneCoding::encode(zones);
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    EXPECT_EQ(SavedZoneCoding::decode(PlistValue::data(bytes)), zones);

    // The stored form is read back as a general property list. It shows ids in upper case,
    // customLabel left out when absent, and customLabel written as an empty string when empty.
    const auto raw = PlistValue::fromBytes(bytes);
    ASSERT_TRUE(raw);
    const PlistValue::Dictionary& first = raw->toArray().at(0).toDictionary();
    EXPECT_EQ(first.at("id").toString(), kTokyoIdText);
    EXPECT_FALSE(first.contains("customLabel"));
    EXPECT_EQ(raw->toArray().at(1).toDictionary().at("customLabel").toString(), "");
}

TEST(SavedZoneCoding, AcceptsEitherCaseXmlAndUnknownKeys) {
    // A lower-case id and an unknown color key are both accepted, and both ids decode to the same
    // value.
    const PlistValue lower =
        withField(entry(kTokyoIdText.toLower()), "color", PlistValue::integer(3));
    const auto decoded = SavedZoneCoding::decode(listData({lower, entry(kTokyoIdText)}));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2);
    EXPECT_EQ(decoded->at(0).id, kTokyoId);
    EXPECT_EQ(decoded->at(1).id, kTokyoId);

    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<dict>
		<key>customLabel</key>
		<string>Home</string>
		<key>id</key>
		<string>6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B</string>
		<key>identifier</key>
		<string>Asia/Tokyo</string>
		<key>isPinned</key>
		<false/>
	</dict>
</array>
</plist>
)";
    // decode reads an XML property list as well as a binary one.
    const auto fromXml = SavedZoneCoding::decode(PlistValue::data(xml));
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(fromXml->at(0), (SavedZone{kTokyoId, "Asia/Tokyo", QString("Home"), false}));
}

TEST(SavedZoneCoding, OneMalformedEntrySpoilsTheWholeList) {
    const PlistValue good = entry(kTokyoIdText);
    // Each case breaks one thing: the top-level type, the bytes themselves, an array replaced by a
    // dictionary, a missing or wrongly typed key, an id in braces or with a bad digit, or an entry
    // that is not a dictionary. Any of these makes decode return nothing rather than a partial
    // list.
    const std::pair<const char*, PlistValue> cases[] = {
        {"text instead of data", PlistValue::string("Asia/Tokyo")},
        {"number", PlistValue::integer(7)},
        {"data that is no property list", PlistValue::data("not a plist")},
        {"dictionary at the top", PlistValue::data(good.toBinary())},
        {"entry without isPinned", listData({good, entry(kTokyoIdText, false)})},
        {"isPinned as integer", listData({withField(good, "isPinned", PlistValue::integer(1))})},
        {"id in braces", listData({entry("{" + kTokyoIdText + "}")})},
        {"id with a non-hex digit", listData({entry("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4G")})},
        {"identifier missing",
         listData({PlistValue::dictionary({{"id", PlistValue::string(kTokyoIdText)},
                                           {"isPinned", PlistValue::boolean(false)}})})},
        {"customLabel not text",
         listData({withField(good, "customLabel", PlistValue::boolean(true))})},
        {"entry not a dictionary", listData({good, PlistValue::string("x")})},
    };
    for (const auto& [name, value] : cases)
        EXPECT_FALSE(SavedZoneCoding::decode(value)) << name;
    // An empty array is valid and decodes to an empty list, not a failure.
    EXPECT_EQ(SavedZoneCoding::decode(listData({})), SavedZoneList());
}

// The list's own binary writer against the general property-list writer: both must read back as
// the same value, across every size class of the format (short and long strings, one- to
// four-byte lengths, references past 65,535 objects).
TEST(SavedZoneCoding, TheListWriterMatchesTheGeneralWriter) {
    // Builds count cities with the same label, pinning every other one, starting with the first.
    const auto cities = [](int count, const std::optional<QString>& label) {
        SavedZoneList zones;
        for (int index = 0; index < count; ++index)
            zones.append({QUuid::createUuid(), "Europe/Paris", label, index % 2 == 0});
        return zones;
    };
    // Builds the expected value with the general types, using the same keys and upper-case id text
    // and adding customLabel only when present.
    const auto general = [](const SavedZoneList& zones) {
        PlistValue::Array items;
        for (const SavedZone& zone : zones) {
            PlistValue::Dictionary fields{
                {"id", PlistValue::string(zone.id.toString(QUuid::WithoutBraces).toUpper())},
                {"identifier", PlistValue::string(zone.identifier)},
                {"isPinned", PlistValue::boolean(zone.isPinned)}};
            if (zone.customLabel)
                fields.emplace("customLabel", PlistValue::string(*zone.customLabel));
            items.push_back(PlistValue::dictionary(fields));
        }
        return PlistValue::array(std::move(items));
    };
    struct Case {
        const char* what;
        SavedZoneList zones;
    };
    // Fourteen and fifteen characters fall on either side of the largest length a string marker
    // holds inline. 300 characters need a two-byte length, and 70,000 non-ASCII characters need a
    // four-byte one.
    const Case cases[] = {
        {"empty", {}},
        {"plain and empty nicknames", cities(3, QString()) + cities(2, std::nullopt)},
        {"fourteen and fifteen letters",
         cities(1, QString(14, u'x')) + cities(1, QString(15, u'y'))},
        {"accents and emoji", cities(2, QStringLiteral("Zürich 🌍"))},
        {"a two-byte length", cities(1, QString(300, u'a'))},
        {"a four-byte length", cities(1, QStringLiteral("é").repeated(70'000))},
        {"four-byte references", cities(17'000, QStringLiteral("Team"))},
    };
    for (const Case& c : cases) {
        const QByteArray written = SavedZoneCoding::encode(c.zones);
        ASSERT_TRUE(written.startsWith("bplist00")) << c.what;
        // The list writer's bytes must read back as the value the general writer builds, and must
        // decode to the original list.
        EXPECT_EQ(PlistValue::fromBytes(written), general(c.zones)) << c.what;
        EXPECT_EQ(SavedZoneCoding::decode(PlistValue::data(written)), c.zones) << c.what;
    }
}

} // namespace
