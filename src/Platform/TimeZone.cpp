/*
 * Pairs a QTimeZone with its identifier and the bytes of its data file. A process-wide cache sits
 * behind one mutex and holds three things: named zones for the current database folder, identifier
 * lists per folder, and the system zone, keyed by a fingerprint of the system config folder. Every
 * public static entry point reaches the cache only with the lock held, and `refreshedSystemZone`
 * expects it already held. Calendar fields are computed by hand from epoch milliseconds plus the
 * zone's offset, with floor division so that instants before 1970 fall on the right day.
 */
#include "TimeZone.h"

#include "StandardError.h"
#include "TimeZoneDatabase.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <map>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(timeZoneLog, "quorvel.timezone")

// Zones are asked for on every clock tick for every city, so both the answer for a name and the
// system zone are kept until the database folder or the system's zone files change.
struct ZoneCache {
    std::mutex lock;
    QString database;
    // Misses are stored too, as empty optionals, so an unknown name is not looked up again.
    QHash<QString, std::optional<TimeZone>> named;
    std::map<QString, QStringList> identifiers;
    QString systemFingerprint;
    std::optional<TimeZone> system;
    QString systemInDatabase;
    // The rule last said to match no database zone, so that it is said once, and again only
    // after the system's zone was a database zone in between.
    QString toldRule;
};

ZoneCache& cache() {
    static ZoneCache instance;
    return instance;
}

// Only the named answers are dropped; identifier lists are kept per folder and need no clearing.
void forgetIfDatabaseMoved(ZoneCache& zones, const QString& database) {
    if (zones.database == database)
        return;
    zones.database = database;
    zones.named.clear();
}

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days).
void civilFromDays(qint64 days, int& year, int& month, int& day) {
    // This shifts the count to start at 0000-03-01, so the leap day ends a year. For example, days
    // 0 gives era 4, day of era 135080, year of era 369, day of year 306 and month index 10, which
    // comes out as 1970-01-01.
    days += 719468;
    // Negative day counts are moved down by one era less a day, so the division rounds toward the
    // earlier era.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

qint64 floorDivide(qint64 value, qint64 divisor) {
    // Rounds toward negative infinity for a positive divisor: -1 over 86,400,000 gives -1, so
    // 1969-12-31 23:59:59.999 lands on day -1, not day 0.
    return value >= 0 ? value / divisor : (value - divisor + 1) / divisor;
}

void tellOnceOfARuleOutsideTheDatabase(ZoneCache& zones, const QString& rule) {
    // The same rule is reported only once, however often the system zone is reread.
    if (zones.toldRule == rule)
        return;
    zones.toldRule = rule;
    StandardError::tell(timeZoneLog,
                        QStringLiteral("TZ=%1 matches no zone of the time zone database; local "
                                       "times follow the rule as given.")
                            .arg(qEnvironmentVariable("TZ")));
}

} // namespace

// The system zone as last read, read again when its files or $TZ may have changed. The cache's
// lock is held.
const TimeZone& TimeZone::refreshedSystemZone(const QString& systemConfigFolder) {
    ZoneCache& zones = cache();
    // The folder is part of the key, so asking with another config folder forces a reread.
    const QString fingerprint = systemConfigFolder + QLatin1Char('|') +
                                TimeZoneDatabase::systemZoneFingerprint(systemConfigFolder);
    if (zones.system && zones.systemFingerprint == fingerprint)
        return *zones.system;
    const TimeZoneDatabase::SystemZone system =
        TimeZoneDatabase::systemZone(TimeZoneDatabase::folder(), systemConfigFolder);
    // A rule outside the database is reported. Clearing the last reported rule lets the same rule
    // be reported again if it comes back later.
    if (system.identifier != system.databaseIdentifier)
        tellOnceOfARuleOutsideTheDatabase(zones, system.identifier);
    else
        zones.toldRule.clear();
    QTimeZone qtZone(system.identifier.toUtf8());
    // An identifier Qt cannot read falls back to UTC, but the identifier and data path are kept.
    zones.system =
        TimeZone(system.identifier, qtZone.isValid() ? qtZone : QTimeZone::utc(), system.dataPath);
    zones.systemInDatabase = system.databaseIdentifier;
    zones.systemFingerprint = fingerprint;
    return *zones.system;
}

TimeZone::TimeZone(QString identifier, QTimeZone zone, QString dataPath)
    : m_identifier(std::move(identifier)), m_zone(std::move(zone)),
      m_dataPath(std::move(dataPath)) {
    if (m_dataPath.isEmpty())
        return;
    // The file is read once here; a file that cannot be opened leaves the data empty.
    QFile file(m_dataPath);
    if (file.open(QIODevice::ReadOnly))
        m_data = file.readAll();
}

std::optional<TimeZone> TimeZone::named(const QString& identifier) {
    ZoneCache& zones = cache();
    const QString database = TimeZoneDatabase::folder();
    std::lock_guard guard(zones.lock);
    forgetIfDatabaseMoved(zones, database);
    const auto found = zones.named.constFind(identifier);
    if (found != zones.named.constEnd())
        return *found;
    std::optional<TimeZone> zone;
    const QString file = TimeZoneDatabase::zoneFile(database, identifier);
    if (!file.isEmpty()) {
        QTimeZone qtZone(identifier.toUtf8());
        if (qtZone.isValid())
            zone = TimeZone(identifier, std::move(qtZone), file);
    }
    // The answer is stored whether it was found or not.
    zones.named.insert(identifier, zone);
    return zone;
}

TimeZone TimeZone::current() {
    return current(QStringLiteral("/etc"));
}

TimeZone TimeZone::current(const QString& systemConfigFolder) {
    ZoneCache& zones = cache();
    std::lock_guard guard(zones.lock);
    return refreshedSystemZone(systemConfigFolder);
}

QString TimeZone::currentDatabaseIdentifier() {
    return currentDatabaseIdentifier(QStringLiteral("/etc"));
}

QString TimeZone::currentDatabaseIdentifier(const QString& systemConfigFolder) {
    ZoneCache& zones = cache();
    std::lock_guard guard(zones.lock);
    // Called only for its side effect: it brings `systemInDatabase` up to date.
    refreshedSystemZone(systemConfigFolder);
    return zones.systemInDatabase;
}

const QStringList& TimeZone::knownIdentifiers() {
    ZoneCache& zones = cache();
    const QString database = TimeZoneDatabase::folder();
    std::lock_guard guard(zones.lock);
    // This cache only ever adds entries, so the returned reference stays valid after the lock is
    // released.
    auto found = zones.identifiers.find(database);
    if (found == zones.identifiers.end())
        found = zones.identifiers.emplace(database, TimeZoneDatabase::identifiers(database)).first;
    return found->second;
}

QByteArray TimeZone::data() const {
    return m_data;
}

int TimeZone::secondsFromGMT(const QDateTime& instant) const {
    return m_zone.offsetFromUtc(instant);
}

QString TimeZone::abbreviation(const QDateTime& instant) const {
    return m_zone.abbreviation(instant);
}

CalendarFields TimeZone::fields(const QDateTime& instant) const {
    // Local time is UTC plus the offset. For example, with an offset of 3600 at epoch 0 this gives
    // 3,600,000 ms: day 0, hour 1.
    const qint64 localMsecs = instant.toMSecsSinceEpoch() + qint64(secondsFromGMT(instant)) * 1000;
    const qint64 days = floorDivide(localMsecs, 86'400'000);
    const qint64 msecOfDay = localMsecs - days * 86'400'000;
    CalendarFields result;
    civilFromDays(days, result.year, result.month, result.day);
    result.hour = static_cast<int>(msecOfDay / 3'600'000);
    result.minute = static_cast<int>(msecOfDay / 60'000 % 60);
    result.second = static_cast<int>(msecOfDay / 1000 % 60);
    // Only milliseconds are known, so the nanoseconds are always a multiple of a million.
    result.nanosecond = static_cast<int>(msecOfDay % 1000 * 1'000'000);
    // 1970-01-01 was a Thursday (weekday 5 when Sunday is 1).
    result.weekday = static_cast<int>(floorDivide(days + 4, 7) * -7 + days + 4) + 1;
    return result;
}
