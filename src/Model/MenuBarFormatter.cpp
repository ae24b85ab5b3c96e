/*
 * Formats the time of an instant in a zone for each menu-bar format, plus a fixed sample string
 * and a weekday suffix. Every path reads CalendarFields from the TimeZone and builds text from
 * hours, minutes and seconds. Only the time part is made here; no label is added.
 */
#include "MenuBarFormatter.h"

namespace {
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The 12-hour form drops the "m" of the lower-cased day period: "9:05a", "12:00p".
QString twelveHourTime(const CalendarFields& fields) {
    // Hour 0 gives "12:…a", hour 12 gives "12:…p", hour 13 gives "1:…p".
    const int hour = fields.hour % 12 == 0 ? 12 : fields.hour % 12;
    const QLatin1Char period(fields.hour < 12 ? 'a' : 'p');
    return QString::number(hour) + QLatin1Char(':') + twoDigits(fields.minute) + period;
}

QString timeText(MenuBarFormat format, const CalendarFields& fields) {
    switch (format) {
    case MenuBarFormat::labelTime12:
        return twelveHourTime(fields);
    case MenuBarFormat::labelTime24Seconds:
        return twoDigits(fields.hour) + QLatin1Char(':') + twoDigits(fields.minute) +
               QLatin1Char(':') + twoDigits(fields.second);
    case MenuBarFormat::labelTime24:
    case MenuBarFormat::timeOnly24:
    case MenuBarFormat::labelDayTime24:
        break;
    }
    // The three remaining formats share the plain two-digit "HH:mm" time.
    return twoDigits(fields.hour) + QLatin1Char(':') + twoDigits(fields.minute);
}

QString weekdayName(int weekday) {
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The weekday counts 1 as Sunday: 1 maps to index 0 "Sun" and 7 to index 6 "Sat".
    return QLatin1String(names[(weekday + 6) % 7]);
}
} // namespace

namespace MenuBarFormatter {

QString timeString(MenuBarFormat format, const QDateTime& date, const TimeZone& timeZone) {
    return timeText(format, timeZone.fields(date));
}

QString widestTimeString(MenuBarFormat format) {
    // The sample has hour 12 and every other field zero: "12:00", "12:00p" or "12:00:00".
    return timeText(format, CalendarFields{.hour = 12});
}

std::optional<QString> daySuffixIfDifferent(const QDateTime& date, const TimeZone& zoneTimeZone,
                                            const TimeZone& localTimeZone) {
    const CalendarFields zone = zoneTimeZone.fields(date);
    const CalendarFields local = localTimeZone.fields(date);
    // Only the calendar date is compared; when the zone is already on Tuesday while local time is
    // Monday, the suffix is "Tue".
    if (zone.year == local.year && zone.month == local.month && zone.day == local.day)
        return std::nullopt;
    return weekdayName(zone.weekday);
}

} // namespace MenuBarFormatter
