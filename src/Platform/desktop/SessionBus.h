#pragma once

#include <QDBusConnection>
#include <optional>

namespace SessionBus {
// The user's session bus when one is reachable without starting anything: the address in
// DBUS_SESSION_BUS_ADDRESS, else the standard socket "bus" in the user's runtime folder.
std::optional<QDBusConnection> connection();

// When no session bus is reachable, makes Qt's own session connection, which its tray icon,
// platform theme and accessibility ask for, fail for the life of the process, so that libdbus
// never autolaunches a bus that would outlive the app. Call once the QApplication is made and
// before anything uses the bus; programs started later get the environment as it was.
void refuseAutolaunch();
} // namespace SessionBus
