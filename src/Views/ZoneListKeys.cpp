/*
 * Maps a key press on the city list to a list command, or to none so the key goes elsewhere.
 */
#include "ZoneListKeys.h"

#include <QKeyEvent>

namespace ZoneListKeys {

std::optional<Command> commandFor(const QKeyEvent& event) {
    // Keys of the number pad count as the same keys.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Unmodified keys cover selection, the menu, removal and renaming. Any other combination, such
    // as Alt+Up, falls through to the checks below, which accept only exactly Ctrl or exactly
    // Shift.
    if (modifiers == Qt::NoModifier) {
        switch (event.key()) {
        case Qt::Key_Up:
            return Command::selectPrevious;
        case Qt::Key_Down:
            return Command::selectNext;
        case Qt::Key_Home:
            return Command::selectFirst;
        case Qt::Key_End:
            return Command::selectLast;
        case Qt::Key_Menu:
            return Command::openMenu;
        case Qt::Key_Delete:
            return Command::remove;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Command::rename;
        default:
            return std::nullopt;
        }
    }
    // Ctrl must be the only modifier: Ctrl+Shift+Up carries both and yields none.
    if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_Up)
        return Command::moveUp;
    if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_Down)
        return Command::moveDown;
    if (modifiers == Qt::ShiftModifier && event.key() == Qt::Key_F10)
        return Command::openMenu;
    return std::nullopt;
}

} // namespace ZoneListKeys
