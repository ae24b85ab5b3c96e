#pragma once

#include <QString>
#include <QStringList>

// The system's tz database on disk: which names are zones, where their TZif files are, and which
// zone the system itself uses.
namespace TimeZoneDatabase {

// $TZDIR when set, else /usr/share/zoneinfo.
QString folder();

// The TZif file of a zone name inside `database`, or an empty text when the name is no zone
// there (escapes the folder, is no TZif file, or is one of Qt's synthetic offset names).
QString zoneFile(const QString& database, const QString& identifier);

// The zone and link names of the database that have a TZif file, sorted.
QStringList identifiers(const QString& database);

// The zone the system uses, found from $TZ, then from `configFolder`: localtime's links, then the
// database zone with the same bytes as that file (`configFolder`/timezone choosing among equal
// ones), then `configFolder`/timezone, else UTC. $TZ may name a zone, a TZif file (named as
// localtime is, else by the rule it ends with) or a POSIX rule (named by the database zone with
// the same offsets now and in the coming year; when none has them, by the rule itself).
// `dataPath` is the TZif file the system reads (none for a rule); `databaseIdentifier` is the
// identifier when the database has it, else the zone `configFolder` names.
struct SystemZone {
    QString identifier;
    QString dataPath;
    QString databaseIdentifier;
};
SystemZone systemZone(const QString& database, const QString& configFolder);

// Cheap text that changes whenever what systemZone() would answer may have changed.
QString systemZoneFingerprint(const QString& configFolder);

} // namespace TimeZoneDatabase
