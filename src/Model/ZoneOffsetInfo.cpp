/*
 * Builds a city row's subtitle by joining the abbreviation and the offset text with a middle dot.
 */
#include "ZoneOffsetInfo.h"

#include "ZoneOffset.h"

#include <QStringList>

QString ZoneOffsetInfo::subtitle() const {
    QStringList parts;
    if (!abbreviation.isEmpty())
        parts.append(abbreviation);
    // A zero offset reads "same time" unless the city is local, in which case formatOffsetHours
    // gives "Local".
    QString offsetPart = offsetSeconds != 0 || isLocal
                             ? ZoneOffset::formatOffsetHours(offsetSeconds)
                             : QStringLiteral("same time");
    if (dayText)
        offsetPart += QStringLiteral(", ") + *dayText;
    parts.append(offsetPart);
    return parts.join(QStringLiteral(" \u00B7 "));
}
