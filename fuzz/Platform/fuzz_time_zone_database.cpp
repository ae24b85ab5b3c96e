// A tz database and a system configuration as found on disk, one input holding four files cut
// at "%%" lines: /etc/timezone, /etc/localtime (a plain copy), the database's tzdata.zi and its
// zone file Area/City; a fifth part is $TZ (a zone name or a POSIX rule), or when empty the path
// of that localtime copy, named by its bytes or by the rule it ends with. Listing the zones and
// finding the system's must not crash, and every name they give must be a zone of the database,
// save the rule the system zone may keep and the UTC that stands for no zone at all.
#include "../support/FuzzInput.h"
#include "Platform/TimeZoneDatabase.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<QByteArray> files = FuzzInput::parts(data, size, 5);
    const QDir folder = FuzzInput::emptyFolder();
    const QString config = folder.filePath(QStringLiteral("etc"));
    const QString database = folder.filePath(QStringLiteral("zoneinfo"));
    if (!FuzzInput::write(config + QLatin1String("/timezone"), files[0]) ||
        !FuzzInput::write(config + QLatin1String("/localtime"), files[1]) ||
        !FuzzInput::write(database + QLatin1String("/tzdata.zi"), files[2]) ||
        !FuzzInput::write(database + QLatin1String("/Area/City"), files[3]))
        std::abort();
    for (const QString& name : TimeZoneDatabase::identifiers(database)) {
        if (TimeZoneDatabase::zoneFile(database, name).isEmpty())
            std::abort();
    }
    const QByteArray tz = files[4].isEmpty()
                              ? QFile::encodeName(config + QLatin1String("/localtime"))
                              : files[4].left(files[4].indexOf('\0'));
    ::setenv("TZ", tz.constData(), 1);
    const TimeZoneDatabase::SystemZone system = TimeZoneDatabase::systemZone(database, config);
    const auto inDatabase = [&](const QString& name) {
        return name == QLatin1String("UTC") ||
               !TimeZoneDatabase::zoneFile(database, name).isEmpty();
    };
    if (system.identifier.isEmpty() || !inDatabase(system.databaseIdentifier) ||
        (system.identifier == system.databaseIdentifier) != inDatabase(system.identifier))
        std::abort();
    (void)TimeZoneDatabase::systemZoneFingerprint(config);
    return 0;
}
