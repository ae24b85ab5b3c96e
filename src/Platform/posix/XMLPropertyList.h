#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The top-level text values of an XML property list, read without a library so that the helpers
// that read Info.plist can be linked statically.
namespace XMLPropertyList {

// The text values of `keys` in the document's top-level dictionary (a later entry of the same key
// wins). Empty when the document up to the end of its top value is not well formed, holds an
// unknown element, a character reference to NUL or outside Unicode, or its top value is not a
// dictionary. What follows the top value is not read.
std::map<std::string, std::string> topLevelStrings(std::string_view document,
                                                   const std::vector<std::string>& keys);

// Whether `document` holds no NUL character, arrays and dictionaries nested at most
// `deepestNesting` deep and at most `mostElements` elements. Counted from the tags alone, without
// reading the document, so that a reader that recurses can be kept from damage: text inside
// comments counts too, which only errs towards refusing, and a document that is no property list
// may pass.
bool withinBounds(std::string_view document, int deepestNesting, std::uint64_t mostElements);

} // namespace XMLPropertyList
