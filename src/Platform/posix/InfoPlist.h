#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Reads a bundle's Contents/Info.plist (XML or binary property list).
namespace InfoPlist {

// Info.plist files are a few kilobytes; anything far larger is not one.
constexpr std::size_t largestFile = 1024 * 1024;

// The text values of `keys` in the file's top-level dictionary. A key that is missing or holds
// something else is absent from the result; so is everything when the file is missing, not a
// regular file, implausibly large or not a dictionary. Callers keep their own fallbacks.
std::map<std::string, std::string> strings(const std::string& bundlePath,
                                           const std::vector<std::string>& keys);

// The same for the bytes of such a file (none when there are more than `largestFile`).
std::map<std::string, std::string> stringsIn(const std::string& bytes,
                                             const std::vector<std::string>& keys);

} // namespace InfoPlist
