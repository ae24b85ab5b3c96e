/*
 * Decides which zone rows the add-city list shows and what adding a row would store. A non-blank
 * query goes to the zone search. An empty one yields fixed suggestions, headed by the located city
 * when there is one, with that city's zone dropped from the suggestions. A row's nickname comes
 * from comparing its title with its zone's city name. The duplicate check matches both identifier
 * and nickname against the saved zones.
 */
#include "AddCityRows.h"

#include "Model/CityEntry.h"
#include "Model/ZoneLabel.h"
#include "Model/ZoneSearch.h"

#include <algorithm>

namespace {

ZoneSearchResult suggestion(const QString& identifier) {
    // The title is the zone's own city name, so nickname() finds no nickname for any suggestion
    // row.
    return {identifier, ZoneLabel::cityName(identifier), identifier, identifier};
}

} // namespace

namespace AddCityRows {

const QList<ZoneSearchResult>& suggestions() {
    static const QList<ZoneSearchResult> rows = {
        suggestion(QStringLiteral("Asia/Tokyo")),
        suggestion(QStringLiteral("America/Los_Angeles")),
        suggestion(QStringLiteral("America/New_York")),
        suggestion(QStringLiteral("Europe/London")),
        suggestion(QStringLiteral("Europe/Stockholm")),
        suggestion(QStringLiteral("UTC")),
    };
    return rows;
}

QList<ZoneSearchResult> rows(const QString& query, const std::optional<ZoneSearchResult>& located,
                             const QList<CityEntry>& cities, const QStringList& knownIdentifiers) {
    // A whitespace-only query such as "  " counts as empty here and shows the suggestions.
    if (!query.trimmed().isEmpty())
        return ZoneSearch::search(query, cities, knownIdentifiers);
    if (!located)
        return suggestions();
    QList<ZoneSearchResult> listed{*located};
    std::copy_if(
        suggestions().begin(), suggestions().end(), std::back_inserter(listed),
        [&](const ZoneSearchResult& row) { return row.identifier != located->identifier; });
    return listed;
}

std::optional<QString> nickname(const ZoneSearchResult& row) {
    if (row.title == ZoneLabel::cityName(row.identifier))
        return std::nullopt;
    return row.title;
}

bool isAlreadyAdded(const ZoneSearchResult& row, const SavedZoneList& zones) {
    const std::optional<QString> label = nickname(row);
    return std::any_of(zones.begin(), zones.end(), [&](const SavedZone& zone) {
        return zone.identifier == row.identifier && zone.customLabel == label;
    });
}

} // namespace AddCityRows
