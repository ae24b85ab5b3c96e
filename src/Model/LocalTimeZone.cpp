#include "LocalTimeZone.h"

namespace LocalTimeZone {

bool matches(const TimeZone& zone, const TimeZone& local) {
    if (zone.identifier() == local.identifier())
        return true;
    // Unreadable zone data proves nothing: two empty byte strings are not the same rules.
    const QByteArray zoneData = zone.data();
    return !zoneData.isEmpty() && zoneData == local.data();
}

} // namespace LocalTimeZone
