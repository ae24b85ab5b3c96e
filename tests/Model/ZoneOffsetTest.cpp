/*
 * Checks ZoneOffset's offset text and the info built for a zone at an instant against a local
 * zone. The subtitle joins the zone's abbreviation, then either "Local", "same time" or a signed
 * offset, then an optional day word. The offset is taken at the given instant, and the day word
 * counts calendar days between the two zones.
 */
#include "Model/ZoneOffset.h"

#include <gtest/gtest.h>

namespace {

TimeZone zone(const char* identifier) {
    const auto zone = TimeZone::named(identifier);
    EXPECT_TRUE(zone) << identifier;
    return zone.value_or(TimeZone::current());
}

TEST(ZoneOffset, FormatOffsetHours) {
    // Leftover seconds are dropped, not rounded: 3659 s is 1h 0m 59s, so "+1h", while 3660 gives
    // "+1h01m" with minutes padded to two digits. Zero reads "Local". An offset under an hour
    // keeps its sign with zero hours, as in "+0h30m" or "-0h".
    const std::pair<int, const char*> cases[] = {
        {0, "Local"},     {32400, "+9h"},    {19800, "+5h30m"}, {-34200, "-9h30m"},
        {1800, "+0h30m"}, {20700, "+5h45m"}, {30, "+0h"},       {-30, "-0h"},
        {50400, "+14h"},  {-43200, "-12h"},  {3659, "+1h"},     {3660, "+1h01m"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ZoneOffset::formatOffsetHours(seconds), text) << seconds;
}

TEST(ZoneOffset, InfoAgainstTheLocalZone) {
    struct Case {
        const char* zone;
        const char* local;
        QDateTime date;
        QString subtitle;
        int offsetSeconds;
        bool isLocal;
    };
    // Monday 5 January 2026 (winter in London).
    const QDateTime lateMonday(QDate(2026, 1, 5), QTime(23, 30), Qt::UTC);
    const QDateTime midday(QDate(2026, 1, 5), QTime(11, 30), Qt::UTC);
    // Kiritimati (+14) against Etc/GMT+12, which is UTC-12, differs by 26 hours (93600 s). At
    // 11:30 UTC one is on 6 January and the other on 4 January, hence "+2 days". Lisbon matches
    // London's offset yet reads "same time", while Calcutta against Kolkata counts as local.
    const Case cases[] = {
        {"Asia/Tokyo", "Europe/London", lateMonday, u"JST \u00B7 +9h, tomorrow"_qs, 32400, false},
        {"Europe/London", "Europe/London", lateMonday, u"GMT \u00B7 Local"_qs, 0, true},
        {"Europe/Lisbon", "Europe/London", lateMonday, u"WET \u00B7 same time"_qs, 0, false},
        {"America/New_York", "Asia/Tokyo", lateMonday, u"EST \u00B7 -14h, yesterday"_qs, -50400,
         false},
        {"Pacific/Kiritimati", "Etc/GMT+12", midday, u"+14 \u00B7 +26h, +2 days"_qs, 93600, false},
        {"Etc/GMT+12", "Pacific/Kiritimati", midday, u"-12 \u00B7 -26h, -2 days"_qs, -93600, false},
        {"Asia/Calcutta", "Asia/Kolkata", midday, u"IST \u00B7 Local"_qs, 0, true},
    };
    for (const Case& c : cases) {
        const ZoneOffsetInfo info = ZoneOffset::info(zone(c.zone), c.date, zone(c.local));
        EXPECT_EQ(info.subtitle(), c.subtitle) << c.zone;
        EXPECT_EQ(info.offsetSeconds, c.offsetSeconds) << c.zone;
        EXPECT_EQ(info.isLocal, c.isLocal) << c.zone;
    }
}

TEST(ZoneOffset, SubtitleParts) {
    // An empty abbreviation drops the leading part and its separator, and a missing day word drops
    // the trailing part. A zero offset reads "Local" only when the info is marked local.
    const std::pair<ZoneOffsetInfo, QString> cases[] = {
        {{false, 0, "", std::nullopt}, "same time"},
        {{true, 0, "", std::nullopt}, "Local"},
        {{false, 3600, "", QString("yesterday")}, "+1h, yesterday"},
        {{false, 0, "CET", QString("tomorrow")}, u"CET \u00B7 same time, tomorrow"_qs},
    };
    for (const auto& [info, subtitle] : cases)
        EXPECT_EQ(info.subtitle(), subtitle);
}

} // namespace
