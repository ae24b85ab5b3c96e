#include "TimeZoneDatabase.h"

#include "PosixZoneRule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace {

const QString utc = QStringLiteral("UTC");

bool isTzifFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "TZif";
}

bool isInside(const QString& folder, const QString& path) {
    return path.startsWith(folder + QLatin1Char('/'));
}

// Whether every link on the way from `path` to its file stays inside `folder`; a link that leaves
// the database (such as "localtime" pointing at /etc) names no zone even if it leads back in.
bool linksStayInside(const QString& folder, QString path) {
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return true;
        path = QDir::cleanPath(info.symLinkTarget());
        if (!isInside(folder, path))
            return false;
    }
    return false;
}

bool namesFromTzdataZi(const QString& database, QStringList& names) {
    QFile index(database + QLatin1String("/tzdata.zi"));
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!index.atEnd()) {
        const QByteArray line = index.readLine().trimmed();
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "Z")
            names << QString::fromUtf8(fields[1]);
        else if (fields.size() >= 3 && fields[0] == "L")
            names << QString::fromUtf8(fields[2]);
    }
    return true;
}

void tzifFilesUnder(const QString& database, QStringList& names) {
    QDirIterator files(database, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(database).relativeFilePath(files.next());
        if (!relative.startsWith(QLatin1String("posix/")) &&
            !relative.startsWith(QLatin1String("right/")))
            names << relative;
    }
}

QString zoneFromTimezoneFile(const QString& database, const QString& configFolder) {
    QFile file(configFolder + QLatin1String("/timezone"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString name = QString::fromUtf8(file.readLine()).trimmed();
    return TimeZoneDatabase::zoneFile(database, name).isEmpty() ? QString() : name;
}

// The zone a link names: the first target on its way that is a database file, or whose path
// ends in "zoneinfo/<name>" as systemd reads /etc/localtime.
QString zoneFromLink(const QString& database, QString path) {
    const QString root = QDir::cleanPath(database);
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return {};
        path = QDir::cleanPath(info.symLinkTarget());
        QString name;
        if (isInside(root, path))
            name = path.mid(root.size() + 1);
        else if (const qsizetype at = path.lastIndexOf(QLatin1String("/zoneinfo/")); at >= 0)
            name = path.mid(at + 10);
        if (!TimeZoneDatabase::zoneFile(database, name).isEmpty())
            return name;
    }
    return {};
}

// A TZif file is a few kilobytes; anything much larger is not one.
constexpr qint64 largestTzif = 1024 * 1024;

QByteArray tzifBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestTzif)
        return {};
    return file.readAll();
}

// The database zone whose TZif bytes equal `bytes` (of a plain copy, or of a link that names no
// zone): the one /etc/timezone names when it is among them, else the first that is a file of its
// own rather than a link to another, else the first. Empty when none is equal.
QString zoneFromContent(const QString& database, const QByteArray& bytes,
                        const QString& configFolder) {
    if (bytes.isEmpty())
        return {};
    QStringList matches;
    for (const QString& name : TimeZoneDatabase::identifiers(database)) {
        QFile candidate(database + QLatin1Char('/') + name);
        if (candidate.size() == bytes.size() && candidate.open(QIODevice::ReadOnly) &&
            candidate.readAll() == bytes)
            matches << name;
    }
    if (matches.isEmpty())
        return {};
    const QString named = zoneFromTimezoneFile(database, configFolder);
    if (matches.contains(named))
        return named;
    for (const QString& name : matches)
        if (!QFileInfo(database + QLatin1Char('/') + name).isSymLink())
            return name;
    return matches.first();
}

// The zone the system's configuration names: `configFolder`/localtime's link, else the database
// zone with its bytes, else `configFolder`/timezone, else UTC.
TimeZoneDatabase::SystemZone configuredZone(const QString& database, const QString& configFolder) {
    const QString localtime = configFolder + QLatin1String("/localtime");
    const bool hasLocaltime = isTzifFile(localtime);
    QString name = hasLocaltime ? zoneFromLink(database, localtime) : QString();
    if (name.isEmpty() && hasLocaltime)
        name = zoneFromContent(database, tzifBytes(localtime), configFolder);
    if (name.isEmpty())
        name = zoneFromTimezoneFile(database, configFolder);
    if (name.isEmpty())
        name = utc;
    const QString dataPath = hasLocaltime ? localtime : TimeZoneDatabase::zoneFile(database, name);
    return {name, dataPath, name};
}

QString etcZoneAt(int offset) {
    if (offset == 0)
        return QStringLiteral("Etc/GMT");
    // The Etc zones carry the POSIX sign: Etc/GMT-9 is nine hours east of UTC.
    return QStringLiteral("Etc/GMT%1%2")
        .arg(offset > 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(offset) / 3600);
}

// The database zone with a POSIX rule's offsets: the configured one when it agrees, else the Etc
// zone of a whole-hour offset, else the first zone of the database that agrees. Failing that, the
// rule itself, whose offsets Qt follows, with the configured zone where a database zone is needed.
std::optional<TimeZoneDatabase::SystemZone>
zoneFromPosixRule(const QString& database, const QString& rule, const QString& configFolder) {
    const std::optional<QTimeZone> zone = PosixZoneRule::zone(rule);
    if (!zone)
        return std::nullopt;
    const TimeZoneDatabase::SystemZone configured = configuredZone(database, configFolder);
    QStringList candidates{configured.identifier};
    const int offset = *PosixZoneRule::standardOffset(rule);
    if (offset % 3600 == 0)
        candidates << etcZoneAt(offset);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const QString& name) {
                                        return TimeZoneDatabase::zoneFile(database, name).isEmpty();
                                    }),
                     candidates.end());
    QString name = PosixZoneRule::firstWithSameOffsets(*zone, candidates);
    if (name.isEmpty())
        name = PosixZoneRule::firstWithSameOffsets(*zone, TimeZoneDatabase::identifiers(database));
    if (name.isEmpty())
        return TimeZoneDatabase::SystemZone{rule, QString(), configured.identifier};
    return TimeZoneDatabase::SystemZone{name, TimeZoneDatabase::zoneFile(database, name), name};
}

// A TZif file outside the database's names: the zone its links lead to, else the zone with its
// bytes, else the rule it ends with.
std::optional<TimeZoneDatabase::SystemZone>
zoneFromTzifPath(const QString& database, const QString& path, const QString& configFolder) {
    const QString relative = QDir(database).relativeFilePath(path);
    QString name = isInside(QDir(database).absolutePath(), QDir::cleanPath(path)) &&
                           !TimeZoneDatabase::zoneFile(database, relative).isEmpty()
                       ? relative
                       : zoneFromLink(database, path);
    const QByteArray bytes = tzifBytes(path);
    if (name.isEmpty())
        name = zoneFromContent(database, bytes, configFolder);
    if (!name.isEmpty())
        return TimeZoneDatabase::SystemZone{name, path, name};
    const std::optional<TimeZoneDatabase::SystemZone> ruled =
        zoneFromPosixRule(database, PosixZoneRule::footer(bytes), configFolder);
    if (!ruled)
        return std::nullopt;
    return TimeZoneDatabase::SystemZone{ruled->identifier, path, ruled->databaseIdentifier};
}

// $TZ as ":Area/City", "Area/City", a path to a TZif file or a POSIX rule; no value when it
// names no zone.
std::optional<TimeZoneDatabase::SystemZone> zoneFromEnvironment(const QString& database,
                                                                const QString& configFolder) {
    if (!qEnvironmentVariableIsSet("TZ"))
        return std::nullopt;
    QString value = qEnvironmentVariable("TZ");
    if (value.startsWith(QLatin1Char(':')))
        value.remove(0, 1);
    if (value.isEmpty())
        return TimeZoneDatabase::SystemZone{utc, TimeZoneDatabase::zoneFile(database, utc), utc};
    if (!QDir::isAbsolutePath(value)) {
        const QString file = TimeZoneDatabase::zoneFile(database, value);
        if (file.isEmpty())
            return zoneFromPosixRule(database, value, configFolder);
        return TimeZoneDatabase::SystemZone{value, file, value};
    }
    if (!isTzifFile(value))
        return std::nullopt;
    return zoneFromTzifPath(database, value, configFolder);
}

QString statText(const QString& path, bool followLink) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return QStringLiteral("-");
    return QStringLiteral("%1:%2:%3.%4:%5")
        .arg(status.st_dev)
        .arg(status.st_ino)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec)
        .arg(status.st_size);
}

} // namespace

namespace TimeZoneDatabase {

QString folder() {
    const QString tzdir = qEnvironmentVariable("TZDIR");
    return tzdir.isEmpty() ? QStringLiteral("/usr/share/zoneinfo") : QDir::cleanPath(tzdir);
}

QString zoneFile(const QString& database, const QString& identifier) {
    if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('/')) ||
        identifier.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return {};
    const QString path = database + QLatin1Char('/') + identifier;
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(database).canonicalFilePath();
    if (resolved.isEmpty() || root.isEmpty() || !isInside(root, resolved) ||
        !linksStayInside(QDir::cleanPath(database), path) || !QFileInfo(resolved).isFile() ||
        !isTzifFile(resolved))
        return {};
    return path;
}

QStringList identifiers(const QString& database) {
    QStringList names;
    if (!namesFromTzdataZi(database, names))
        tzifFilesUnder(database, names);
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [&](const QString& name) { return zoneFile(database, name).isEmpty(); }),
        names.end());
    names.sort();
    names.removeDuplicates();
    return names;
}

SystemZone systemZone(const QString& database, const QString& configFolder) {
    if (std::optional<SystemZone> fromEnvironment = zoneFromEnvironment(database, configFolder))
        return *std::move(fromEnvironment);
    return configuredZone(database, configFolder);
}

QString systemZoneFingerprint(const QString& configFolder) {
    const QString localtime = configFolder + QLatin1String("/localtime");
    return (qEnvironmentVariableIsSet("TZ") ? QLatin1Char('=') + qEnvironmentVariable("TZ")
                                            : QStringLiteral("unset")) +
           QLatin1Char('|') + folder() + QLatin1Char('|') + QFileInfo(localtime).symLinkTarget() +
           QLatin1Char('|') + statText(localtime, false) + QLatin1Char('|') +
           statText(localtime, true) + QLatin1Char('|') +
           statText(configFolder + QLatin1String("/timezone"), true);
}

} // namespace TimeZoneDatabase
