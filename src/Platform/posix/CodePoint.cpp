/*
 * Checks Unicode scalar values and encodes them as UTF-8.
 */
#include "Platform/posix/CodePoint.h"

namespace CodePoint {

bool isScalar(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

void appendUTF8(std::string& text, char32_t value) {
    const auto byte = [&text](char32_t bits) { text.push_back(static_cast<char>(bits)); };
    // One to four bytes by range. U+20AC takes three: E2 82 AC.
    if (value < 0x80) {
        byte(value);
    } else if (value < 0x800) {
        byte(0xC0 | (value >> 6));
        byte(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        byte(0xE0 | (value >> 12));
        byte(0x80 | ((value >> 6) & 0x3F));
        byte(0x80 | (value & 0x3F));
    } else {
        // Callers pass only scalar values, so value >> 18 is at most 4 and the lead byte stays
        // within F0 to F4.
        byte(0xF0 | (value >> 18));
        byte(0x80 | ((value >> 12) & 0x3F));
        byte(0x80 | ((value >> 6) & 0x3F));
        byte(0x80 | (value & 0x3F));
    }
}

} // namespace CodePoint
