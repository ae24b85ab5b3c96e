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

    // The trimmed nickname when not empty, else the city name of the identifier.
    QString displayName() const;
    // The trimmed nickname when not empty, else the identifier's short code.
    QString displayLabel() const;

    bool operator==(const SavedZone&) const = default;
};

using SavedZoneList = QList<SavedZone>;

// The saved-list format under "quorvel.zones": a binary property list, an array of dictionaries
// with "id", "identifier", optional "customLabel" and "isPinned". Reading is all or nothing.
namespace SavedZoneCoding {
QByteArray encode(const SavedZoneList& zones);
std::optional<SavedZoneList> decode(const PlistValue& value);
} // namespace SavedZoneCoding
