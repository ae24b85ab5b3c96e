/*
 * Checks MenuBarFormatter's time texts against fixed expectations. It covers each format's text at
 * chosen UTC instants, and that a format's widest text matches its longest real time. It also
 * checks that the zone passed in shifts the clock, half-hour offsets included, and that a weekday
 * suffix appears only when the shown zone's calendar day differs from the reference zone's. The
 * helpers build UTC instants and look zones up by identifier, so no expectation depends on the
 * machine's own zone.
 */
#include "Model/MenuBarFormatter.h"

#include <gtest/gtest.h>

namespace {

// Builds an instant in UTC so expected texts never depend on the local zone; seconds default to
// zero.
QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A failed lookup is reported as a test failure, but the current zone is still returned so the
// test goes on and reports any further mismatches.
TimeZone zone(const char* identifier) {
    const auto zone = TimeZone::named(identifier);
    EXPECT_TRUE(zone) << identifier;
    return zone.value_or(TimeZone::current());
}

TEST(TimeString, FixedPatternsPerFormat) {
    struct Case {
        MenuBarFormat format;
        QDateTime date;
        const char* expected;
    };
    // The 12-hour cases put midnight at 12a and noon at 12p, and drop the leading zero (9:05a).
    // The 24-hour cases keep it (00:05, 09:05), and timeOnly24 drops seconds, so 23:59:59 shows as
    // 23:59.
    const Case cases[] = {
        {MenuBarFormat::labelTime12, utc(2026, 1, 5, 0, 5), "12:05a"},
        {MenuBarFormat::labelTime12, utc(2026, 1, 5, 0, 30), "12:30a"},
        {MenuBarFormat::labelTime12, utc(2026, 1, 5, 9, 5), "9:05a"},
        {MenuBarFormat::labelTime12, utc(2026, 1, 5, 12, 0), "12:00p"},
        {MenuBarFormat::labelTime12, utc(2026, 1, 5, 13, 7), "1:07p"},
        {MenuBarFormat::labelTime12, utc(2026, 1, 5, 23, 59), "11:59p"},
        {MenuBarFormat::labelTime24, utc(2026, 1, 5, 0, 5), "00:05"},
        {MenuBarFormat::timeOnly24, utc(2026, 1, 5, 23, 59, 59), "23:59"},
        {MenuBarFormat::labelDayTime24, utc(2026, 1, 5, 9, 5), "09:05"},
        {MenuBarFormat::labelTime24Seconds, utc(2026, 1, 5, 0, 5, 9), "00:05:09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarFormatter::timeString(c.format, c.date, zone("UTC")), c.expected)
            << c.format.rawValue().toStdString() << " " << c.expected;
    }
}

// No time of a format is longer than its widest one, which rows reserve room for.
TEST(TimeString, WidestTextIsAsLongAsTheLongestTimeOfItsFormat) {
    for (MenuBarFormat format : MenuBarFormat::allCases()) {
        const qsizetype widest = MenuBarFormatter::widestTimeString(format).size();
        qsizetype longest = 0;
        // Minute and second 59 give the longest text an hour can have, and all 24 hours cover both
        // one- and two-digit hours of the 12-hour form.
        for (int hour = 0; hour < 24; ++hour)
            longest = std::max(longest, MenuBarFormatter::timeString(
                                            format, utc(2026, 1, 5, hour, 59, 59), zone("UTC"))
                                            .size());
        EXPECT_EQ(widest, longest) << format.rawValue().toStdString();
    }
}

TEST(TimeString, UsesTheGivenZoneIncludingHalfHourOffsets) {
    const QDateTime date = utc(2026, 7, 1, 12, 0);
    // At 12:00 UTC in July, Kolkata's +5:30 gives 17:30, and New York on daylight time (-4) gives
    // 8:00a.
    EXPECT_EQ(MenuBarFormatter::timeString(MenuBarFormat::labelTime24, date, zone("Asia/Kolkata")),
              "17:30");
    EXPECT_EQ(
        MenuBarFormatter::timeString(MenuBarFormat::labelTime12, date, zone("America/New_York")),
        "8:00a");
}

TEST(DaySuffix, OnlyWhenTheCalendarDayDiffers) {
    // Monday 5 January 2026, 23:30 in London.
    const QDateTime lateMonday = utc(2026, 1, 5, 23, 30);
    const TimeZone london = zone("Europe/London");
    // 23:30 UTC is 23:30 Monday in winter London but 08:30 Tuesday in Tokyo (+9), hence Tue. New
    // York is at 18:30 Monday, the same day, hence no suffix.
    EXPECT_EQ(MenuBarFormatter::daySuffixIfDifferent(lateMonday, zone("Asia/Tokyo"), london),
              QString("Tue"));
    EXPECT_EQ(MenuBarFormatter::daySuffixIfDifferent(lateMonday, zone("America/New_York"), london),
              std::nullopt);
    // Nine hours apart, yet the same calendar day.
    EXPECT_EQ(
        MenuBarFormatter::daySuffixIfDifferent(utc(2026, 1, 5, 1, 0), zone("Asia/Tokyo"), london),
        std::nullopt);
    // 01:00 UTC Monday is 17:00 Sunday in Los Angeles (-8) while London is already on Monday,
    // hence Sun.
    EXPECT_EQ(MenuBarFormatter::daySuffixIfDifferent(utc(2026, 1, 5, 1, 0),
                                                     zone("America/Los_Angeles"), london),
              QString("Sun"));
}

} // namespace
