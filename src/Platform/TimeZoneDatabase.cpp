#include "TimeZoneDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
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

// The zone named by a link such as ../usr/share/zoneinfo/Europe/Paris: the part after the last
// "zoneinfo/" folder, as systemd reads it.
QString zoneFromLocaltimeLink(const QString& database, const QString& localtime) {
    const QString target = QFileInfo(localtime).symLinkTarget();
    const qsizetype at = target.lastIndexOf(QLatin1String("/zoneinfo/"));
    if (at < 0)
        return {};
    const QString name = target.mid(at + 10);
    return TimeZoneDatabase::zoneFile(database, name).isEmpty() ? QString() : name;
}

// A TZif file is a few kilobytes; anything much larger is not one.
constexpr qint64 largestTzif = 1024 * 1024;

// The database zone whose TZif bytes equal those of `localtime` (a plain copy, or a link that
// names no zone): the one /etc/timezone names when it is among them, else the first that is a
// file of its own rather than a link to another, else the first. Empty when none is equal.
QString zoneFromLocaltimeContent(const QString& database, const QString& localtime,
                                 const QString& configFolder) {
    QFile file(localtime);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestTzif)
        return {};
    const QByteArray bytes = file.readAll();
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

// The standard offset (seconds east of UTC) of a POSIX TZ rule such as "JST-9", "<+0545>-5:45"
// or "CET-1CEST,M3.5.0,M10.5.0/3": a name of three or more letters, or of three or more
// characters in angle brackets, then an offset west of UTC. No value when it does not start so.
std::optional<int> posixStandardOffset(const QString& rule) {
    static const QRegularExpression start(QStringLiteral(
        "^(?:[A-Za-z]{3,}|<[A-Za-z0-9+-]{3,}>)([+-]?)(\\d{1,2})(?::(\\d{2}))?(?::(\\d{2}))?"));
    const QRegularExpressionMatch match = start.match(rule);
    if (!match.hasMatch())
        return std::nullopt;
    const int magnitude = match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60 +
                          match.captured(4).toInt();
    return match.captured(1) == QLatin1String("-") ? magnitude : -magnitude;
}

// A zone with a POSIX TZ rule's offsets, named by the rule itself. Qt reads such a rule as a zone
// name too, but also reads "UTC+05:00" its own way (east of UTC); such a disagreement is no zone.
std::optional<TimeZoneDatabase::SystemZone> zoneFromPosixRule(const QString& rule) {
    const std::optional<int> offset = posixStandardOffset(rule);
    if (!offset)
        return std::nullopt;
    const QTimeZone zone(rule.toUtf8());
    if (!zone.isValid() || zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) != *offset)
        return std::nullopt;
    return TimeZoneDatabase::SystemZone{rule, QString()};
}

// $TZ as ":Area/City", "Area/City", a path to a TZif file or a POSIX rule; no value when it
// names no zone.
std::optional<TimeZoneDatabase::SystemZone> zoneFromEnvironment(const QString& database) {
    if (!qEnvironmentVariableIsSet("TZ"))
        return std::nullopt;
    QString value = qEnvironmentVariable("TZ");
    if (value.startsWith(QLatin1Char(':')))
        value.remove(0, 1);
    if (value.isEmpty())
        return TimeZoneDatabase::SystemZone{utc, TimeZoneDatabase::zoneFile(database, utc)};
    if (!QDir::isAbsolutePath(value)) {
        const QString file = TimeZoneDatabase::zoneFile(database, value);
        if (file.isEmpty())
            return zoneFromPosixRule(value);
        return TimeZoneDatabase::SystemZone{value, file};
    }
    if (!isTzifFile(value))
        return std::nullopt;
    const QString inDatabase = QDir(database).relativeFilePath(value);
    const bool named = isInside(QDir(database).absolutePath(), QDir::cleanPath(value)) &&
                       !TimeZoneDatabase::zoneFile(database, inDatabase).isEmpty();
    return TimeZoneDatabase::SystemZone{named ? inDatabase : utc, value};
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
    if (const std::optional<SystemZone> fromEnvironment = zoneFromEnvironment(database))
        return *fromEnvironment;
    const QString localtime = configFolder + QLatin1String("/localtime");
    const bool hasLocaltime = isTzifFile(localtime);
    QString name = hasLocaltime ? zoneFromLocaltimeLink(database, localtime) : QString();
    if (name.isEmpty() && hasLocaltime)
        name = zoneFromLocaltimeContent(database, localtime, configFolder);
    if (name.isEmpty())
        name = zoneFromTimezoneFile(database, configFolder);
    if (name.isEmpty())
        name = utc;
    const QString dataPath = hasLocaltime ? localtime : zoneFile(database, name);
    return SystemZone{name, dataPath};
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
