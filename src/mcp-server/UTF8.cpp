/*
 * Checks UTF-8 one sequence at a time. For each lead byte it looks up how many continuation bytes
 * follow and the narrower range the first of them must fall in. It then checks that the remaining
 * continuation bytes lie in 0x80–0xBF.
 */
#include "mcp-server/UTF8.h"

#include <cstddef>
#include <cstdint>

namespace UTF8 {

namespace {

struct LeadByte {
    std::size_t continuationBytes;
    // The allowed range of the first continuation byte, which rules out overlong forms,
    // surrogates and code points above U+10FFFF.
    std::uint8_t low;
    std::uint8_t high;
};

// C0, C1 and F5 and above fail here, as do stray continuation bytes 0x80–0xBF. E0 needs A0 or more
// (E0 80 80 would be an overlong U+0000). ED stops at 9F, which excludes surrogates.
bool leadByte(std::uint8_t byte, LeadByte& lead) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead = {1, 0x80, 0xBF};
    } else if (byte == 0xE0) {
        lead = {2, 0xA0, 0xBF};
    } else if (byte == 0xED) {
        lead = {2, 0x80, 0x9F};
    } else if (byte >= 0xE1 && byte <= 0xEF) {
        lead = {2, 0x80, 0xBF};
    } else if (byte == 0xF0) {
        lead = {3, 0x90, 0xBF};
    } else if (byte >= 0xF1 && byte <= 0xF3) {
        lead = {3, 0x80, 0xBF};
    } else if (byte == 0xF4) {
        lead = {3, 0x80, 0x8F};
    } else {
        return false;
    }
    return true;
}

} // namespace

bool isValid(std::string_view bytes) {
    std::size_t index = 0;
    while (index < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[index++]);
        if (byte < 0x80) {
            continue;
        }
        LeadByte lead;
        // index is already past the lead byte, so the subtraction cannot underflow; a truncated
        // sequence such as a final lone C3 fails here.
        if (!leadByte(byte, lead) || bytes.size() - index < lead.continuationBytes) {
            return false;
        }
        for (std::size_t k = 0; k < lead.continuationBytes; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[index++]);
            const std::uint8_t low = k == 0 ? lead.low : 0x80;
            const std::uint8_t high = k == 0 ? lead.high : 0xBF;
            if (next < low || next > high) {
                return false;
            }
        }
    }
    return true;
}

} // namespace UTF8
