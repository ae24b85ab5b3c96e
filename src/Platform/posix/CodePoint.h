#pragma once

#include <string>

// Unicode code points as the property-list readers meet them.
namespace CodePoint {

// Whether `value` is a Unicode scalar value: at most U+10FFFF and not a surrogate.
bool isScalar(char32_t value);

// Appends the UTF-8 form of the scalar value `value` to `text`.
void appendUTF8(std::string& text, char32_t value);

} // namespace CodePoint
