#pragma once

#include <optional>

class QKeyEvent;

// The keys of the city list, as a list on the desktop takes them: Up, Down, Home and End move
// the selection; Ctrl+Up and Ctrl+Down move the selected city; the Menu key and Shift+F10 open
// its context menu; Delete asks to remove it; F2 and Return start renaming it.
namespace ZoneListKeys {

enum class Command {
    selectPrevious,
    selectNext,
    selectFirst,
    selectLast,
    moveUp,
    moveDown,
    openMenu,
    remove,
    rename,
};

// The command of a key press, or none for keys the list leaves to others.
std::optional<Command> commandFor(const QKeyEvent& event);

} // namespace ZoneListKeys
