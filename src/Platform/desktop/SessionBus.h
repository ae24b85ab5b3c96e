#pragma once

#include <QDBusConnection>
#include <optional>

namespace SessionBus {
// The user's session bus when one is reachable without starting anything: the address in
// DBUS_SESSION_BUS_ADDRESS, else the standard socket "bus" in the user's runtime folder.
std::optional<QDBusConnection> connection();
} // namespace SessionBus
