/*
 * Makes, parses and prints 16-byte UUIDs. `random` fills the bytes from getrandom and stamps the
 * version and variant bits. `parse` turns the hyphenated text into bytes, two hex digits each.
 * `text` writes the bytes back in upper case.
 */
#include "Platform/posix/UUID.h"

#include <cerrno>
#include <sys/random.h>
#include <system_error>

namespace Posix {

namespace {

constexpr std::size_t textLength = 36;

bool isHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void fillRandom(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    // getrandom may return fewer bytes or be interrupted; the loop goes on until all 16 are filled
    // and throws on any other error.
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

} // namespace

UUID UUID::random() {
    UUID uuid;
    fillRandom(uuid.bytes);
    // The top nibble of byte 6 becomes 4 (the version) and the top two bits of byte 8 become 10
    // (the variant).
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != textLength) {
        return std::nullopt;
    }
    UUID uuid;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < textLength; ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        auto& byte = uuid.bytes[nibble / 2];
        // An even nibble sets the high half and an odd one adds the low half: "4F" gives 0x40,
        // then 0x4F.
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
        ++nibble;
    }
    return uuid;
}

std::string UUID::text() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(textLength);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A hyphen before bytes 4, 6, 8 and 10 gives the 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace Posix
