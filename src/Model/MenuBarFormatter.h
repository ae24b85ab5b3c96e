#pragma once

#include "MenuBarFormat.h"
#include "Platform/TimeZone.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Time texts with fixed patterns, never the user's locale or 12/24-hour preference.
namespace MenuBarFormatter {
QString timeString(MenuBarFormat format, const QDateTime& date, const TimeZone& timeZone);
// The longest text timeString() gives in `format` (at noon, for the 12-hour form's two-digit
// hour): the room a time of that format needs.
QString widestTimeString(MenuBarFormat format);
// The city's abbreviated weekday ("Mon" ... "Sun") when its calendar day differs from the local
// one.
std::optional<QString> daySuffixIfDifferent(const QDateTime& date, const TimeZone& zoneTimeZone,
                                            const TimeZone& localTimeZone);
} // namespace MenuBarFormatter
