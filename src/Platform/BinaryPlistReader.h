#pragma once

#include "PlistValue.h"

#include <QByteArray>
#include <optional>

// Reads a binary property list ("bplist00") in time proportional to its size; the general
// reader takes time that grows with the square of an array's length (a second and a half for
// ten thousand saved cities). Anything out of bounds, a reference cycle, nesting deeper than
// PlistBounds::deepestNesting, a value of a kind a property list value cannot hold, or more values
// than the bytes can honestly describe makes the whole input unreadable; nothing is guessed.
namespace BinaryPlistReader {
std::optional<PlistValue> read(const QByteArray& bytes);
} // namespace BinaryPlistReader
