/*
 * Builds the status item's menu from one fixed table. entries() holds the table, entry() looks up
 * an id in it, and makePopup() turns it into a QMenu whose actions report their command through
 * the given callback.
 */
#include "StatusMenu.h"

#include <QMenu>

namespace StatusMenu {

const QList<StatusMenuEntry>& entries() {
    // The table is built once, on the first call, so the pointers that entry() returns into it
    // stay valid for the rest of the program.
    static const QList<StatusMenuEntry> menu{
        {1, QStringLiteral("Show Cities"), StatusMenuCommand::showCities},
        {2, QStringLiteral("Settings…"), StatusMenuCommand::openSettings},
        {3, QString(), std::nullopt},
        {4, QStringLiteral("Quit Quorvel"), StatusMenuCommand::quit},
    };
    return menu;
}

const StatusMenuEntry* entry(int id) {
    for (const StatusMenuEntry& candidate : entries()) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    // An id that is not in the table, such as 0 or 5, gives nullptr.
    return nullptr;
}

std::unique_ptr<QMenu> makePopup(const std::function<void(StatusMenuCommand)>& chosen) {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("status-item-menu"));
    for (const StatusMenuEntry& entry : entries()) {
        // An entry without a command, such as id 3, becomes a separator.
        if (!entry.command) {
            menu->addSeparator();
            continue;
        }
        const StatusMenuCommand command = *entry.command;
        // The lambda holds its own copies of the callback and the command, and the menu is its
        // context object, so the connection ends when the menu does.
        menu->addAction(entry.text, menu.get(), [chosen, command] { chosen(command); });
    }
    return menu;
}

} // namespace StatusMenu
