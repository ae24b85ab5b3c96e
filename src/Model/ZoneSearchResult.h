/*
 * A plain value row for the add-city list, compared member by member.
 */
#pragma once

#include <QString>

// One add-city candidate row.
struct ZoneSearchResult {
    QString id;
    QString title;
    QString subtitle;
    QString identifier;

    bool operator==(const ZoneSearchResult&) const = default;
};
