#pragma once

#include <cstddef>
#include <string_view>

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
namespace UTF8 {

// The length of the well-formed sequence that starts at text[index] (1 for ASCII), or 0 when none
// starts there.
std::size_t sequenceLength(std::string_view text, std::size_t index);

// Whether the whole of `text` is well-formed UTF-8.
bool isValid(std::string_view text);

} // namespace UTF8
