#pragma once

#include "Platform/PlistValue.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// One saved city. `id` is the stable city ID of every command, tool and view.
struct SavedZone {
    QUuid id;
    QString identifier;
    std::optional<QString> customLabel;
    bool isPinned = false;

    // The trimmed nickname when not empty, else the city name of the identifier. A nickname
    // longer than any window or panel can show is cut short (see shownNicknameLimit).
    QString displayName() const;
    // The trimmed nickname when not empty, else the identifier's short code; cut short alike.
    QString displayLabel() const;
    // What a rename starts from: displayName() with the nickname never cut, so a rename saved
    // unchanged keeps the nickname whole.
    QString editableName() const;

    // The longest nickname the command language can carry (an argument is at most 4096 bytes of
    // UTF-8), so every nickname a command can set is shown whole; a longer one (from the rename
    // field, or written into the saved list by other means) is shown up to here with an ellipsis,
    // so a huge nickname costs the windows and the panel no more than a long one.
    static constexpr qsizetype shownNicknameLimit = 4096;

    bool operator==(const SavedZone&) const = default;
};

using SavedZoneList = QList<SavedZone>;

// The saved-list format under "quorvel.zones": a binary property list, an array of dictionaries
// with "id", "identifier", optional "customLabel" and "isPinned". Reading is all or nothing.
namespace SavedZoneCoding {
QByteArray encode(const SavedZoneList& zones);
std::optional<SavedZoneList> decode(const PlistValue& value);
} // namespace SavedZoneCoding
