#pragma once

#include "CityEntry.h"
#include "ZoneSearchResult.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ZoneSearch {
// At most 40 rows: catalogue cities first, then identifiers not already listed, each in input
// order.
QList<ZoneSearchResult> search(const QString& query, const QList<CityEntry>& cities,
                               const QStringList& knownIdentifiers);
} // namespace ZoneSearch
