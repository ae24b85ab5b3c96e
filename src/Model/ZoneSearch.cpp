#include "ZoneSearch.h"

#include "ZoneLabel.h"

#include <QSet>

namespace {

constexpr qsizetype maximumRows = 40;
const QString middleDot = QStringLiteral(" \u00B7 ");

bool cityMatches(const CityEntry& city, const QString& q) {
    return city.lowerName().contains(q) || city.lowerCountry().contains(q) ||
           city.lowerIdentifier().contains(q);
}

ZoneSearchResult cityRow(const CityEntry& city) {
    return {city.id(), city.name(), city.country() + middleDot + city.identifier(),
            city.identifier()};
}

ZoneSearchResult identifierRow(const QString& identifier) {
    return {QStringLiteral("iana:") + identifier, ZoneLabel::cityName(identifier), identifier,
            identifier};
}

} // namespace

namespace ZoneSearch {

QList<ZoneSearchResult> search(const QString& query, const QList<CityEntry>& cities,
                               const QStringList& knownIdentifiers) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return {};

    QSet<QString> seen;
    QList<ZoneSearchResult> rows;
    for (const CityEntry& city : cities) {
        if (!cityMatches(city, q))
            continue;
        const bool firstOfZone = !seen.contains(city.identifier());
        seen.insert(city.identifier());
        if (firstOfZone || city.lowerName().contains(q))
            rows.append(cityRow(city));
    }
    for (const QString& identifier : knownIdentifiers) {
        if (seen.contains(identifier) || !identifier.toLower().contains(q))
            continue;
        seen.insert(identifier);
        rows.append(identifierRow(identifier));
    }
    if (rows.size() > maximumRows)
        rows.resize(maximumRows);
    return rows;
}

} // namespace ZoneSearch
