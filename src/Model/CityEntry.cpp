/*
 * Builds the lower-cased copies and the combined search text once, at construction; id joins the
 * three identity fields with '|'.
 */
#include "CityEntry.h"

CityEntry::CityEntry(QString name, QString identifier, QString country, double latitude,
                     double longitude)
    : m_name(std::move(name)), m_identifier(std::move(identifier)), m_country(std::move(country)),
      m_latitude(latitude), m_longitude(longitude), m_lowerName(m_name.toLower()),
      m_lowerIdentifier(m_identifier.toLower()), m_lowerCountry(m_country.toLower()),
      m_lowerSearchText(fieldSeparator + m_lowerName + fieldSeparator + m_lowerCountry +
                        fieldSeparator + m_lowerIdentifier) {}

QString CityEntry::id() const {
    return m_name + u'|' + m_identifier + u'|' + m_country;
}
