/*
 * Picks the first status item this desktop can show: a published StatusNotifierItem, then Qt's
 * tray icon, then the app's strip window.
 */
#include "StatusItemFactory.h"

#include "StatusNotifierItem.h"
#include "StripStatusItem.h"
#include "TrayIconStatusItem.h"

#include <QSystemTrayIcon>

namespace StatusItemFactory {

static std::unique_ptr<StatusItem> makeNotifierItem(const QDBusConnection& bus) {
    if (!StatusNotifierItem::watcherPresent(bus)) {
        return nullptr;
    }
    auto item = std::make_unique<StatusNotifierItem>(bus);
    // An item that fails to publish is dropped here, so make falls through to the tray icon or the
    // strip.
    return item->publish() ? std::move(item) : nullptr;
}

std::unique_ptr<StatusItem> make(const std::optional<QDBusConnection>& bus) {
    if (bus) {
        if (auto item = makeNotifierItem(*bus)) {
            return item;
        }
    }
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        return std::make_unique<TrayIconStatusItem>();
    }
    return std::make_unique<StripStatusItem>();
}

} // namespace StatusItemFactory
