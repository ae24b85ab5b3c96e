#pragma once

#include <QByteArray>

// Checks a property list's shape before the library parses it. The library parses nested
// containers recursively and copies an object once for every reference to it, so a small file can
// exhaust the stack or the memory; it also trips an assertion on strings holding a NUL character
// (or cuts them short). A file this check refuses is treated as damaged.
namespace PlistBounds {

// Containers nested deeper than this are damage.
inline constexpr int deepestNesting = 512;
// Values after shared references are counted once per reference; more than this is damage.
inline constexpr quint64 mostValues = 1'000'000;

// True when `bytes` (a binary or XML property list) stays within the bounds above and holds no
// string with a NUL character. Bytes that are no property list at all may pass; the parser
// refuses them.
bool acceptable(const QByteArray& bytes);

} // namespace PlistBounds
