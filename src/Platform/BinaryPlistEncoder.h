#pragma once

#include "PlistValue.h"

#include <QByteArray>

// Writes a property-list value as a binary property list ("bplist00"), the settings file's
// format, byte for byte as the file has always been written: objects numbered depth first (a
// dictionary's keys and values in turn), equal strings, keys, numbers, dates and Booleans written
// once and shared (data and containers never are), references and offsets of the fewest bytes.
// Texts are taken as UTF-8 up to a NUL character.
namespace BinaryPlistEncoder {
QByteArray encode(const PlistValue& value);
} // namespace BinaryPlistEncoder
