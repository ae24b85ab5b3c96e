#pragma once

#include "Model/SavedZone.h"
#include "Model/ZoneSearchResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class CityEntry;

// Which rows the add-city view lists and what choosing one adds.
namespace AddCityRows {
// Six well-known zones offered while nothing is searched.
const QList<ZoneSearchResult>& suggestions();
// The search rows for a query with text; otherwise the located city, if any, then the
// suggestions not in its zone.
QList<ZoneSearchResult> rows(const QString& query, const std::optional<ZoneSearchResult>& located,
                             const QList<CityEntry>& cities, const QStringList& knownIdentifiers);
// A row titled like its zone's city adds no nickname; any other title becomes the nickname.
std::optional<QString> nickname(const ZoneSearchResult& row);
// True when the store would refuse the row's city as a duplicate.
bool isAlreadyAdded(const ZoneSearchResult& row, const SavedZoneList& zones);
} // namespace AddCityRows
