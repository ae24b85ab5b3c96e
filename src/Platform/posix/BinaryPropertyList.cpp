#include "Platform/posix/BinaryPropertyList.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistObjects.h"
#include "Platform/posix/BinaryPlistWalk.h"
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

// Takes the texts out of the top-level dictionary as the walk visits it. Only that dictionary and
// its direct entries are visited: the walk opens no container below it.
class TopLevelTexts {
public:
    // A text; the dictionary gives an empty one and leaves what it found in `found`.
    using Value = std::string;

    TopLevelTexts(const BinaryPlistLayout& layout, const std::vector<std::string>& keys)
        : objects_(layout), keys_(keys) {}

    std::optional<Value> leaf(std::uint64_t, const BinaryPlistObjects::ObjectHeader& header) const {
        if (header.kind != BinaryPlistKind::asciiString &&
            header.kind != BinaryPlistKind::utf16String) {
            return std::nullopt;
        }
        const auto bytes = header.count <= longestText_ ? objects_.bytes(header) : std::nullopt;
        if (!bytes) {
            return std::nullopt;
        }
        return header.kind == BinaryPlistKind::asciiString ? std::optional(std::string(*bytes))
                                                           : fromUTF16(*bytes);
    }

    template <typename Elements>
    std::optional<Value> container(const BinaryPlistObjects::ObjectHeader& header,
                                   Elements& entries) {
        if (header.kind != BinaryPlistKind::dictionary) {
            return std::nullopt;
        }
        // Keys that cannot be one asked for are passed over unread, and each value is read once
        // at the end, so a text that many entries name costs no more than one that a single
        // entry names.
        longestText_ = 0;
        for (const auto& key : keys_) {
            longestText_ = std::max<std::uint64_t>(longestText_, key.size());
        }
        std::map<std::string, std::uint64_t> values;
        for (std::uint64_t index = 0; index < header.count; ++index) {
            const auto key = entries.visit(index);
            if (key && isWanted(keys_, *key)) {
                values[*key] = header.count + index;
            }
        }
        longestText_ = UINT64_MAX;
        for (const auto& [key, index] : values) {
            if (auto value = entries.visit(index)) {
                found.emplace(key, std::move(*value));
            }
        }
        return Value();
    }

    Strings found;

private:
    BinaryPlistObjects objects_;
    const std::vector<std::string>& keys_;
    std::uint64_t longestText_ = UINT64_MAX;
};

} // namespace

std::map<std::string, std::string> topLevelStrings(std::string_view bytes,
                                                   const std::vector<std::string>& keys) {
    const auto layout = BinaryPlistLayout::parse(bytes);
    if (!layout) {
        return {};
    }
    TopLevelTexts texts(*layout, keys);
    // One level: the top-level dictionary opens, no container inside it does. Each key is visited
    // once and each value asked for once, so the count of visits needs no bound of its own.
    const BinaryPlistWalk::Limits limits{1, UINT64_MAX};
    return BinaryPlistWalk(*layout, limits).walk(texts) ? std::move(texts.found) : Strings();
}

bool looksBinary(std::string_view bytes) {
    return bytes.starts_with(BinaryPlistLayout::magic);
}

} // namespace BinaryPropertyList
