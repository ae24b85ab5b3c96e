/*
 * Checks ZoneSearch::search against a small catalogue, an identifier list and the shipped cities
 * file, plus CityCatalog::decode. The query is trimmed and matched without regard to case, first
 * against city names and countries, then against zone identifiers. City rows come first, with ids
 * joining name, identifier and country by bars. Identifier rows follow, prefixed "iana:"; they are
 * skipped for zones already found through a city and listed once per identifier. Results stop at
 * forty rows.
 */
#include "Model/ZoneSearch.h"

#include "Model/CityCatalog.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Four cities share Asia/Tokyo so the one-city-per-zone rule for country matches shows. "Tokyo Bay
// Town" adds a second name match in the same zone.
const QList<CityEntry> fixture = {
    {"Tokyo", "Asia/Tokyo", "Japan"},
    {"Yokohama", "Asia/Tokyo", "Japan"},
    {"Osaka", "Asia/Tokyo", "Japan"},
    {"Tokyo Bay Town", "Asia/Tokyo", "Japan"},
    {"New York", "America/New_York", "United States of America"},
    {"Los Angeles", "America/Los_Angeles", "United States of America"},
    {"Phoenix", "America/Phoenix", "United States of America"},
    {"Honolulu", "Pacific/Honolulu", "United States of America"},
};
// Europe/London appears twice so the test can see identifier rows are not repeated.
const QStringList identifiers = {"America/Argentina/Buenos_Aires", "America/New_York", "Asia/Tokyo",
                                 "Europe/London", "Europe/London"};

// Reduces rows to their ids so whole result lists can be compared in order.
QStringList ids(const QList<ZoneSearchResult>& rows) {
    QStringList out;
    for (const ZoneSearchResult& row : rows)
        out << row.id;
    return out;
}

struct SearchCase {
    const char* query;
    QStringList expectedIds;
};

TEST(ZoneSearch, MatchesCatalogueThenIdentifiers) {
    // Both Tokyo names match and both stay, though they share a zone; only the Asia/Tokyo
    // identifier row is dropped. "japan" matches by country only, so just the first Japanese city
    // in catalogue order is listed. "buenos" has no catalogue match and yields only the identifier
    // row.
    const SearchCase cases[] = {
        {"", {}},
        {" \n\t ", {}},
        // A city found by its name is not listed again as an identifier row.
        {"tokyo", {"Tokyo|Asia/Tokyo|Japan", "Tokyo Bay Town|Asia/Tokyo|Japan"}},
        {"  TOKYO ", {"Tokyo|Asia/Tokyo|Japan", "Tokyo Bay Town|Asia/Tokyo|Japan"}},
        // A country lists the first city of each zone only.
        {"japan", {"Tokyo|Asia/Tokyo|Japan"}},
        {"united states",
         {"New York|America/New_York|United States of America",
          "Los Angeles|America/Los_Angeles|United States of America",
          "Phoenix|America/Phoenix|United States of America",
          "Honolulu|Pacific/Honolulu|United States of America"}},
        {"buenos", {"iana:America/Argentina/Buenos_Aires"}},
        // A space matches only names; an underscore only identifiers.
        {"new york", {"New York|America/New_York|United States of America"}},
        {"new_york", {"New York|America/New_York|United States of America"}},
        // An identifier given twice is listed once.
        {"london", {"iana:Europe/London"}},
        {"mars", {}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(ids(ZoneSearch::search(c.query, fixture, identifiers)), c.expectedIds)
            << "query: " << c.query;
}

TEST(ZoneSearch, RowsCarryTitlesAndSubtitles) {
    const auto rows = ZoneSearch::search("buenos", fixture, identifiers);
    ASSERT_EQ(rows.size(), 1);
    // An identifier row takes its title from the identifier's city part and uses the identifier as
    // subtitle. A city row's subtitle joins country and identifier with a middle dot. The last
    // field is the zone identifier in both.
    EXPECT_EQ(rows[0], (ZoneSearchResult{"iana:America/Argentina/Buenos_Aires", "Buenos Aires",
                                         "America/Argentina/Buenos_Aires",
                                         "America/Argentina/Buenos_Aires"}));
    const auto city = ZoneSearch::search("osaka", fixture, identifiers);
    ASSERT_EQ(city.size(), 1);
    EXPECT_EQ(city[0],
              (ZoneSearchResult{"Osaka|Asia/Tokyo|Japan", "Osaka",
                                QString::fromUtf8("Japan \u00B7 Asia/Tokyo"), "Asia/Tokyo"}));
}

TEST(ZoneSearch, KeepsTheFirstFortyRows) {
    QList<CityEntry> many;
    // Each town has its own zone and all share one country, so every one is a separate name match.
    for (int i = 0; i < 45; ++i)
        many.append(CityEntry(QString("Town %1").arg(i), QString("Etc/Zone%1").arg(i), "Land"));
    // With 40, 41 or 45 matches the first 40 in catalogue order are kept, Town 0 through Town 39.
    // Twelve matches are all kept.
    for (int count : {40, 41, 45}) {
        const auto rows = ZoneSearch::search("town", many.mid(0, count), {});
        ASSERT_EQ(rows.size(), 40) << count;
        EXPECT_EQ(rows.front().title, "Town 0");
        EXPECT_EQ(rows.back().title, "Town 39");
    }
    EXPECT_EQ(ZoneSearch::search("town", many.mid(0, 12), {}).size(), 12);
}

TEST(ZoneSearch, WithoutCatalogueFindsIdentifiers) {
    // With an empty catalogue the identifier list alone answers.
    EXPECT_EQ(ids(ZoneSearch::search("tokyo", {}, identifiers)), QStringList{"iana:Asia/Tokyo"});
}

// Reads the cities file from the source tree. An unopenable or undecodable file yields an empty
// list, which the size check in the next test then fails on.
QList<CityEntry> realCatalog() {
    QFile file(QUORVEL_SOURCE_DIR "/data/cities.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return CityCatalog::decode(file.readAll()).value_or(QList<CityEntry>{});
}

TEST(ZoneSearch, RealCatalogue) {
    const QList<CityEntry> cities = realCatalog();
    ASSERT_GT(cities.size(), 5000);
    const QStringList known = {"America/Argentina/Buenos_Aires", "Asia/Tokyo", "Asia/Kolkata"};

    const auto tokyo = ZoneSearch::search("tokyo", cities, known);
    ASSERT_FALSE(tokyo.isEmpty());
    EXPECT_EQ(tokyo.front().title, "Tokyo");
    // Exactly one row carries Asia/Tokyo, so the identifier row is not added beside the city row.
    EXPECT_EQ(std::count_if(tokyo.begin(), tokyo.end(),
                            [](const ZoneSearchResult& r) { return r.identifier == "Asia/Tokyo"; }),
              1);

    const auto buenos = ZoneSearch::search("buenos", cities, known);
    ASSERT_FALSE(buenos.isEmpty());
    EXPECT_EQ(buenos.front().identifier, "America/Argentina/Buenos_Aires");

    // A country lists one city per zone.
    const auto japan = ZoneSearch::search("japan", cities, known);
    ASSERT_FALSE(japan.isEmpty());
    QSet<QString> zones;
    for (const ZoneSearchResult& row : japan)
        zones.insert(row.identifier);
    // A set of zones as large as the row list means no zone appears twice among the country
    // matches.
    EXPECT_EQ(zones.size(), japan.size());

    // A three-letter prefix is enough to rank Mumbai first.
    EXPECT_EQ(ZoneSearch::search("mum", cities, known).front().title, "Mumbai");
}

TEST(CityCatalog, DecodeIsAllOrNothing) {
    // An unknown key such as "x" is ignored. A missing field, a field of the wrong type, a
    // non-object element, a top level that is not an array, or text that is not JSON each reject
    // the whole input. An empty array decodes to an empty list rather than failing.
    EXPECT_EQ(CityCatalog::decode(R"([{"name":"A","identifier":"B","country":"C","x":1}])")->size(),
              1);
    for (const char* bad :
         {"{}", "[{\"name\":\"A\",\"identifier\":\"B\"}]",
          "[{\"name\":1,\"identifier\":\"B\",\"country\":\"C\"}]", "[1]", "not json"})
        EXPECT_FALSE(CityCatalog::decode(bad).has_value()) << bad;
    EXPECT_TRUE(CityCatalog::decode("[]")->isEmpty());
}

} // namespace
