#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// Gregorian calendar fields of an instant in one zone.
struct CalendarFields {
    int year = 0;
    int month = 0;      // 1...12
    int day = 0;        // 1...31
    int hour = 0;       // 0...23
    int minute = 0;     // 0...59
    int second = 0;     // 0...59
    int nanosecond = 0; // 0...999'999'999
    int weekday = 0;    // 1 = Sunday ... 7 = Saturday
};

// A time zone of the system's tz database. A name is a zone when the database has a TZif file for
// it; the zone's data is the bytes of that file.
class TimeZone {
public:
    // The zone named by an IANA identifier, or no value when the database has none.
    static std::optional<TimeZone> named(const QString& identifier);
    // The system's zone now ($TZ, else /etc/localtime), re-read on every call.
    static TimeZone current();
    // The same, read from another folder than /etc (localtime, timezone).
    static TimeZone current(const QString& systemConfigFolder);
    // The database zone that stands for the system's zone where a zone of the database is needed
    // (a first city): current()'s identifier, unless $TZ holds a rule that no database zone
    // matches, then the zone /etc names.
    static QString currentDatabaseIdentifier();
    static QString currentDatabaseIdentifier(const QString& systemConfigFolder);
    // The zone and link names of the database, sorted.
    static const QStringList& knownIdentifiers();

    const QString& identifier() const { return m_identifier; }
    // The TZif bytes of the zone (for the system zone: the file the system uses).
    QByteArray data() const;
    int secondsFromGMT(const QDateTime& instant) const;
    // The abbreviation at the instant ("CET", "EDT"), empty when the database has none.
    QString abbreviation(const QDateTime& instant) const;
    CalendarFields fields(const QDateTime& instant) const;

    // Zones compare by identifier.
    bool operator==(const TimeZone& other) const { return m_identifier == other.m_identifier; }

private:
    TimeZone(QString identifier, QTimeZone zone, QString dataPath);
    static const TimeZone& refreshedSystemZone(const QString& systemConfigFolder);
    QString m_identifier;
    QTimeZone m_zone;
    QString m_dataPath;
    QByteArray m_data;
};
