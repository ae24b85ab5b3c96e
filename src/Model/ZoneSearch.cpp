/*
 * Matches a trimmed, lowercased query first against catalogue cities and then against bare zone
 * identifiers, giving at most 40 add-city rows. The set `seen` records each zone identifier
 * already shown, so identifier rows never repeat a city's zone. After the first matching city of a
 * zone, further cities in that zone are listed only when their own name matches.
 */
#include "ZoneSearch.h"

#include "ZoneLabel.h"

#include <QSet>
#include <algorithm>

namespace {

constexpr qsizetype maximumRows = 40;
const QString middleDot = QStringLiteral(" \u00B7 ");

bool cityMatches(const CityEntry& city, const QString& q, bool searchJoinedText) {
    if (searchJoinedText)
        return city.lowerSearchText().contains(q);
    return city.lowerName().contains(q) || city.lowerCountry().contains(q) ||
           city.lowerIdentifier().contains(q);
}

// Whether `text` lower-cased contains `lowerQuery`, without making the lower-cased copy: a plain
// ASCII text (every zone identifier) is compared character by character.
bool containsLowerCased(const QString& text, const QString& lowerQuery) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii)
        return text.toLower().contains(lowerQuery);
    // When the query is longer than the text, last is negative, the loop never runs and the result
    // is false.
    const qsizetype last = text.size() - lowerQuery.size();
    for (qsizetype start = 0; start <= last; ++start) {
        qsizetype i = 0;
        while (i < lowerQuery.size() && text[start + i].toLower() == lowerQuery[i])
            ++i;
        if (i == lowerQuery.size())
            return true;
    }
    return false;
}

ZoneSearchResult cityRow(const CityEntry& city) {
    return {city.id(), city.name(), city.country() + middleDot + city.identifier(),
            city.identifier()};
}

ZoneSearchResult identifierRow(const QString& identifier) {
    // The "iana:" prefix marks the row as a bare identifier rather than a catalogue city.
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

    // The joined search text is used only when the query has no CityEntry::fieldSeparator.
    // Otherwise name, country and identifier are tested one at a time.
    const bool searchJoinedText = !q.contains(CityEntry::fieldSeparator);
    QSet<QString> seen;
    QList<ZoneSearchResult> rows;
    // Rows are only ever appended, so the first 40 are final as soon as they exist.
    for (const CityEntry& city : cities) {
        if (rows.size() == maximumRows)
            return rows;
        if (!cityMatches(city, q, searchJoinedText))
            continue;
        const bool firstOfZone = !seen.contains(city.identifier());
        seen.insert(city.identifier());
        // A query that matches only a country lists that country's first city per zone, while a
        // query that matches names lists every matching city.
        if (firstOfZone || city.lowerName().contains(q))
            rows.append(cityRow(city));
    }
    for (const QString& identifier : knownIdentifiers) {
        if (rows.size() == maximumRows)
            return rows;
        // Identifiers are checked only after all cities, and any identifier already shown through
        // a city row is skipped.
        if (!containsLowerCased(identifier, q) || seen.contains(identifier))
            continue;
        seen.insert(identifier);
        rows.append(identifierRow(identifier));
    }
    return rows;
}

} // namespace ZoneSearch
