/*
 * Checks UTF-8 one sequence at a time: isValid advances by the length that sequenceLength reports
 * and fails on the first zero.
 */
#include "Platform/posix/UTF8.h"

namespace UTF8 {

std::size_t sequenceLength(std::string_view text, std::size_t index) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // The allowed range of the first continuation byte, which rules out overlong forms,
    // surrogates and code points above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a shortest-form sequence, so they fall
    // to the last branch and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size check comes before any byte is read. Example: E0 A0 80 (U+0800) passes because A0
    // lies in A0..BF, while the overlong E0 9F BF fails.
    if (text.size() - index < length || byte(index + 1) < low || byte(index + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(index + k) < 0x80 || byte(index + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isValid(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        const std::size_t length = sequenceLength(text, index);
        if (length == 0) {
            return false;
        }
        index += length;
    }
    return true;
}

} // namespace UTF8
