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

// The zone the system uses, found from $TZ (a zone name, a TZif file or a POSIX rule, which
// names itself and has no file), then `configFolder`/localtime's link target, then the database
// zone with the same bytes as that file (`configFolder`/timezone choosing among equal ones), then
// `configFolder`/timezone, else UTC; `dataPath` is the TZif file the system reads.
struct SystemZone {
    QString identifier;
    QString dataPath;
};
SystemZone systemZone(const QString& database, const QString& configFolder);

// Cheap text that changes whenever what systemZone() would answer may have changed.
QString systemZoneFingerprint(const QString& configFolder);

} // namespace TimeZoneDatabase
