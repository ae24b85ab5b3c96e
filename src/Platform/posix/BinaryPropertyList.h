#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The top-level text values of a binary property list ("bplist00"), read without a library so
// that the helpers that read Info.plist can be linked statically.
namespace BinaryPropertyList {

// The text values of `keys` in the top-level dictionary (a later entry of the same key wins).
// Only that dictionary and its direct entries are visited, each offset and reference checked
// against the data, so damaged or hostile input gives an empty result or absent keys, never a
// read outside `bytes`. ASCII texts are taken as they stand; UTF-16 texts are converted to UTF-8,
// and one with an unpaired surrogate is absent.
std::map<std::string, std::string> topLevelStrings(std::string_view bytes,
                                                   const std::vector<std::string>& keys);

// Whether `bytes` starts like a binary property list.
bool looksBinary(std::string_view bytes);

} // namespace BinaryPropertyList
