/*
 * Compares a zone with the local zone at one instant: the difference in their GMT offsets, the
 * zone's abbreviation, and how many calendar days apart their dates fall. It also formats offsets
 * as short hour-and-minute text.
 */
#include "ZoneOffset.h"

#include "LocalTimeZone.h"

#include <cstdlib>

namespace {
// The Gregorian Julian day number, with integer division truncating toward zero.
long long julianDayNumber(const CalendarFields& fields) {
    // a is 1 for January and February, which counts them as months 11 and 12 of the previous year
    // so that leap day falls at the end of the counted year. Subtracting two results gives the
    // whole days between the dates.
    const long long a = (14 - fields.month) / 12;
    const long long y = fields.year + 4800 - a;
    const long long m = fields.month + 12 * a - 3;
    return fields.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

std::optional<QString> dayText(long long days) {
    if (days == 0)
        return std::nullopt;
    if (days == 1)
        return QStringLiteral("tomorrow");
    if (days == -1)
        return QStringLiteral("yesterday");
    // Beyond one day, the count is spelled out with a sign: 2 gives "+2 days" and -3 gives "-3
    // days", since a negative number already carries its minus.
    return (days > 0 ? QStringLiteral("+") : QString()) + QString::number(days) +
           QStringLiteral(" days");
}
} // namespace

namespace ZoneOffset {

ZoneOffsetInfo info(const TimeZone& zone, const QDateTime& date, const TimeZone& localTimeZone) {
    const long long days =
        julianDayNumber(zone.fields(date)) - julianDayNumber(localTimeZone.fields(date));
    return ZoneOffsetInfo{LocalTimeZone::matches(zone, localTimeZone),
                          zone.secondsFromGMT(date) - localTimeZone.secondsFromGMT(date),
                          zone.abbreviation(date), dayText(days)};
}

QString formatOffsetHours(int seconds) {
    if (seconds == 0)
        return QStringLiteral("Local");
    const int magnitude = std::abs(seconds);
    QString text = QLatin1String(seconds > 0 ? "+" : "-") + QString::number(magnitude / 3600) +
                   QLatin1Char('h');
    // Leftover minutes are shown zero-padded, and leftover seconds are dropped. For example, 19800
    // gives "+5h30m", -34200 gives "-9h30m" and 3600 gives "+1h".
    const int minutes = magnitude % 3600 / 60;
    if (minutes > 0)
        text += QStringLiteral("%1m").arg(minutes, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace ZoneOffset
