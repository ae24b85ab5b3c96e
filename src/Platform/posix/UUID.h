#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Posix {

// A UUID: the channel names its files and builds its tokens with them, the MCP server its private
// folders.
struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // A fresh random (version 4, variant 1) UUID from the kernel's random source.
    static UUID random();
    // The standard 36-character form (8-4-4-4-12 hexadecimal digits joined by hyphens), digits
    // of either case; no value for anything else (no braces, no surrounding space).
    static std::optional<UUID> parse(std::string_view text);
    // The standard 36-character form in upper-case hexadecimal.
    std::string text() const;

    bool operator==(const UUID&) const = default;
};

} // namespace Posix
