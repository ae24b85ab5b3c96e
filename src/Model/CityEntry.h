#pragma once

#include <QString>

// One city of the catalogue. Its identity and equality are name, identifier and country; the
// position serves the offline location lookup.
class CityEntry {
public:
    CityEntry(QString name, QString identifier, QString country, double latitude = 0,
              double longitude = 0);

    const QString& name() const { return m_name; }
    const QString& identifier() const { return m_identifier; }
    const QString& country() const { return m_country; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    QString id() const;

    // Lower-cased once, since the search tests every entry on every keystroke.
    const QString& lowerName() const { return m_lowerName; }
    const QString& lowerIdentifier() const { return m_lowerIdentifier; }
    const QString& lowerCountry() const { return m_lowerCountry; }
    // The three lower-cased texts in one, each after `fieldSeparator`: a query without that
    // character is found in it exactly when one of the texts holds it.
    const QString& lowerSearchText() const { return m_lowerSearchText; }
    static constexpr QChar fieldSeparator = u'\0';

    bool operator==(const CityEntry& other) const {
        return m_name == other.m_name && m_identifier == other.m_identifier &&
               m_country == other.m_country;
    }

private:
    QString m_name;
    QString m_identifier;
    QString m_country;
    double m_latitude;
    double m_longitude;
    QString m_lowerName;
    QString m_lowerIdentifier;
    QString m_lowerCountry;
    QString m_lowerSearchText;
};
