#pragma once

#include "SavedZone.h"

#include <QByteArray>

// Writes the saved list as a binary property list ("bplist00") straight from the records, in one
// pass over the cities. The general property-list writer takes time that grows faster than the
// list (seconds for ten thousand cities), while the list is written on every change.
//
// The four dictionary keys and the two Booleans are written once and shared by every city, as
// the platform's own writer does; each city is a dictionary of "id", "identifier",
// "customLabel" (only when it has one) and "isPinned".
namespace SavedZoneListWriter {
QByteArray write(const SavedZoneList& zones);
} // namespace SavedZoneListWriter
