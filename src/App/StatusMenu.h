#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

// What the status item's menu offers: the app's own actions.
enum class StatusMenuCommand { showCities, openSettings, quit };

// One entry of that menu, with the id it has in the exported menu; a separator has no command
// and no text.
struct StatusMenuEntry {
    int id;
    QString text;
    std::optional<StatusMenuCommand> command;
};

namespace StatusMenu {
// In menu order; ids start at 1 (0 is the exported menu's root).
const QList<StatusMenuEntry>& entries();
const StatusMenuEntry* entry(int id);
// The same entries as a popup menu for hosts that only ask the item to show its menu.
std::unique_ptr<QMenu> makePopup(const std::function<void(StatusMenuCommand)>& chosen);
} // namespace StatusMenu
