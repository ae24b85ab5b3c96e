#pragma once

#include "StatusItem.h"

#include <QDBusConnection>
#include <memory>
#include <optional>

namespace StatusItemFactory {
// The best status item this desktop offers: a StatusNotifierItem when a watcher is on the bus,
// else Qt's tray icon when there is a system tray, else the app's own strip window.
std::unique_ptr<StatusItem> make(const std::optional<QDBusConnection>& bus);
} // namespace StatusItemFactory
