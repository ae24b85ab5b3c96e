#pragma once

#include <string_view>

namespace UTF8 {
// Whether `bytes` is well-formed UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF.
bool isValid(std::string_view bytes);
} // namespace UTF8
