// A tz database and a system configuration as found on disk, one input holding four files cut
// at "%%" lines: /etc/timezone, /etc/localtime (a plain copy), the database's tzdata.zi and its
// zone file Area/City. Listing the zones and finding the system's must not crash, and every name
// they give must be a zone of the database.
#include "../support/FuzzInput.h"
#include "Platform/TimeZoneDatabase.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ::unsetenv("TZ"); // the system zone comes from the files, not from this process's setting
    const std::vector<QByteArray> files = FuzzInput::parts(data, size, 4);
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
    const TimeZoneDatabase::SystemZone system = TimeZoneDatabase::systemZone(database, config);
    if (system.identifier.isEmpty())
        std::abort();
    (void)TimeZoneDatabase::systemZoneFingerprint(config);
    return 0;
}
