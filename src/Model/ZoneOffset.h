#pragma once

#include "Platform/TimeZone.h"
#include "ZoneOffsetInfo.h"

#include <QDateTime>

namespace ZoneOffset {
ZoneOffsetInfo info(const TimeZone& zone, const QDateTime& date, const TimeZone& localTimeZone);
// "Local", "+9h", "+5h30m", "-9h30m".
QString formatOffsetHours(int seconds);
} // namespace ZoneOffset
