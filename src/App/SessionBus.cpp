#include "SessionBus.h"

#include <QDir>
#include <QFileInfo>

namespace SessionBus {

// Without either, libdbus would fall back to autolaunching a bus of its own, which would outlive
// the app; a desktop session always provides one of the two.
static bool reachable() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(runtime) && QFileInfo::exists(runtime + QStringLiteral("/bus"));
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

} // namespace SessionBus
