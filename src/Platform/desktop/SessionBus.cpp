#include "SessionBus.h"

#include "Platform/posix/RuntimeDirectory.h"

#include <QFile>
#include <QFileInfo>

namespace SessionBus {

// Without either, libdbus would fall back to autolaunching a bus of its own, which would outlive
// the app; a desktop session always provides one of the two.
static bool reachable() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const auto runtime = RuntimeDirectory::path();
    if (!runtime) {
        return false;
    }
    const QString socket =
        QFile::decodeName(QByteArray::fromStdString(*runtime)) + QStringLiteral("/bus");
    if (!QFileInfo::exists(socket)) {
        return false;
    }
    // libdbus finds the standard socket only through XDG_RUNTIME_DIR, which may be missing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));
    return true;
}

std::optional<QDBusConnection> connection() {
    if (!reachable()) {
        return std::nullopt;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    return bus;
}

void refuseAutolaunch() {
    if (reachable()) {
        return;
    }
    // An address of no known kind fails at once, and Qt keeps its failed default connection
    // instead of connecting again when the bus is next asked for.
    const char* const variable = "DBUS_SESSION_BUS_ADDRESS";
    const std::optional<QByteArray> given =
        qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt;
    qputenv(variable, "none:");
    QDBusConnection::sessionBus();
    if (given) {
        qputenv(variable, *given);
    } else {
        qunsetenv(variable);
    }
}

} // namespace SessionBus
