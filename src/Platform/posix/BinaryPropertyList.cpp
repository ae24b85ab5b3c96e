#include "Platform/posix/BinaryPropertyList.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistLayout.h"
#include "Platform/posix/CodePoint.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace BinaryPropertyList {

namespace {

using Strings = std::map<std::string, std::string>;

unsigned byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

bool isWanted(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// UTF-8 for big-endian UTF-16 (an even number of bytes); nothing when a surrogate is unpaired.
std::optional<std::string> fromUTF16(std::string_view bytes) {
    const auto unitAt = [bytes](std::size_t at) -> char32_t {
        return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
    };
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        char32_t value = unitAt(at);
        if (value >= 0xD800 && value <= 0xDBFF && at + 2 < bytes.size()) {
            const char32_t low = unitAt(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (!CodePoint::isScalar(value)) {
            return std::nullopt;
        }
        CodePoint::appendUTF8(text, value);
    }
    return text;
}

// Only the top-level dictionary and the texts it names are visited; the layout checks every
// position against the data.
class Reader {
public:
    explicit Reader(const BinaryPlistLayout& layout) : layout_(layout) {}

    std::optional<Strings> read(const std::vector<std::string>& keys) const {
        const auto top = layout_.offsetOf(layout_.topObject());
        const auto entries = top ? layout_.header(*top) : std::nullopt;
        if (!entries || entries->kind != BinaryPlistKind::dictionary ||
            !layout_.fits(entries->contents, entries->count, 2 * layout_.referenceSize())) {
            return std::nullopt;
        }
        // Keys that cannot be one asked for are passed over unread, and each value is read once
        // at the end, so a text that many entries name costs no more than one that a single
        // entry names.
        std::size_t longestKey = 0;
        for (const auto& key : keys) {
            longestKey = std::max(longestKey, key.size());
        }
        std::map<std::string, std::uint64_t> valueObjects;
        for (std::uint64_t index = 0; index < entries->count; ++index) {
            const auto key = text(reference(entries->contents, index), longestKey);
            if (key && isWanted(keys, *key)) {
                valueObjects[*key] = reference(entries->contents, entries->count + index);
            }
        }
        Strings found;
        for (const auto& [key, object] : valueObjects) {
            if (auto value = text(object)) {
                found.emplace(key, std::move(*value));
            }
        }
        return found;
    }

private:
    // The `index`th object reference of the list at `start` (checked against the objects before).
    std::uint64_t reference(std::uint64_t start, std::uint64_t index) const {
        return *layout_.referenceAt(start + index * layout_.referenceSize());
    }

    // The object `object` as UTF-8 text, when it is an ASCII or UTF-16 string of at most
    // `maxLength` characters.
    std::optional<std::string> text(std::uint64_t object,
                                    std::uint64_t maxLength = UINT64_MAX) const {
        const auto at = layout_.offsetOf(object);
        const auto string = at ? layout_.header(*at) : std::nullopt;
        if (!string || (string->kind != BinaryPlistKind::asciiString &&
                        string->kind != BinaryPlistKind::utf16String)) {
            return std::nullopt;
        }
        const std::size_t unit = string->kind == BinaryPlistKind::utf16String ? 2 : 1;
        if (string->count > maxLength || !layout_.fits(string->contents, string->count, unit)) {
            return std::nullopt;
        }
        const auto bytes = layout_.bytes().substr(string->contents, string->count * unit);
        return string->kind == BinaryPlistKind::asciiString ? std::optional(std::string(bytes))
                                                            : fromUTF16(bytes);
    }

    const BinaryPlistLayout& layout_;
};

} // namespace

std::map<std::string, std::string> topLevelStrings(std::string_view bytes,
                                                   const std::vector<std::string>& keys) {
    const auto layout = BinaryPlistLayout::parse(bytes);
    return layout ? Reader(*layout).read(keys).value_or(Strings()) : Strings();
}

bool looksBinary(std::string_view bytes) {
    return bytes.starts_with(BinaryPlistLayout::magic);
}

} // namespace BinaryPropertyList
