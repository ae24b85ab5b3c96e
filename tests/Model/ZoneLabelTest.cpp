/*
 * Checks ZoneLabel's text helpers and how SavedZone chooses what to show for a city. The city name
 * comes from the last non-empty part of an identifier, with underscores read as spaces. The
 * fallback code is the first three characters of that part, upper-cased, and a fixed table
 * overrides it for chosen zones. SavedZone prefers a trimmed nickname for both texts, else the
 * city name and the code.
 */
#include "Model/ZoneLabel.h"

#include "Model/SavedZone.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoneLabel, CityNames) {
    // A trailing slash is skipped, so "Europe/Paris/" gives Paris. An identifier made only of
    // slashes, or an empty one, comes back unchanged.
    const std::pair<QString, QString> cases[] = {
        {"America/New_York", "New York"},
        {"America/Argentina/Buenos_Aires", "Buenos Aires"},
        {"UTC", "UTC"},
        {"Europe/Paris/", "Paris"},
        {"//", "//"},
        {"", ""},
    };
    for (const auto& [identifier, name] : cases)
        EXPECT_EQ(ZoneLabel::cityName(identifier), name) << identifier.toStdString();
}

TEST(ZoneLabel, FallbackCodes) {
    // "Port_of_Spain" gives POR. The sharp s case keeps only three characters (STR). A letter
    // followed by a combining accent counts as one character, so the accent survives in the code.
    // An empty identifier gives three question marks.
    const std::pair<QString, QString> cases[] = {
        {"America/Port_of_Spain", "POR"},
        {"Asia/Calcutta", "CAL"},
        {"Etc/GMT+5", "GMT"},
        {"Europe/X", "X"},
        {"ab", "AB"},
        {"", "???"},
        {"///", "///"},
        {"Europe/stra\u00DFe", "STR"},
        {"Area/e\u0301cole", "E\u0301CO"},
    };
    for (const auto& [identifier, code] : cases)
        EXPECT_EQ(ZoneLabel::fallbackCode(identifier), code) << identifier.toStdString();
}

TEST(ZoneLabel, ShortCodeTable) {
    const auto& codes = ZoneLabel::shortCodes();
    // Exactly 74 entries. Old names such as Asia/Calcutta are absent, so they fall back to the
    // derived code.
    EXPECT_EQ(codes.size(), 74);
    EXPECT_EQ(codes.value("America/Los_Angeles"), "LA");
    EXPECT_EQ(codes.value("Asia/Kolkata"), "DEL");
    EXPECT_EQ(codes.value("Europe/Kyiv"), "IEV");
    EXPECT_FALSE(codes.contains("Asia/Calcutta"));
}

TEST(SavedZoneTexts, NicknameTrimmedElseCityNameAndCode) {
    struct Case {
        QString identifier;
        std::optional<QString> nickname;
        QString displayName;
        QString displayLabel;
    };
    // Whitespace-only and empty nicknames count as no nickname. A real one is trimmed and used for
    // both the name and the label.
    const Case cases[] = {
        {"Asia/Tokyo", std::nullopt, "Tokyo", "TYO"},
        {"Asia/Tokyo", " \n Home\t", "Home", "Home"},
        {"Asia/Tokyo", "   ", "Tokyo", "TYO"},
        {"Asia/Tokyo", "", "Tokyo", "TYO"},
        {"America/Port_of_Spain", std::nullopt, "Port of Spain", "POR"},
        {"Asia/Calcutta", std::nullopt, "Calcutta", "CAL"},
    };
    for (const Case& c : cases) {
        const SavedZone zone{QUuid::createUuid(), c.identifier, c.nickname, false};
        EXPECT_EQ(zone.displayName(), c.displayName) << c.identifier.toStdString();
        EXPECT_EQ(zone.displayLabel(), c.displayLabel) << c.identifier.toStdString();
    }
}

} // namespace
