#include "Platform/posix/BinaryPropertyList.h"

#include "Platform/posix/CodePoint.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace BinaryPropertyList {

namespace {

using Strings = std::map<std::string, std::string>;

constexpr std::string_view magic = "bplist00";
constexpr std::size_t trailerSize = 32;
constexpr unsigned dictionaryKind = 0xD;
constexpr unsigned asciiKind = 0x5;
constexpr unsigned utf16Kind = 0x6;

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

// The file ends in a trailer that says how wide offsets and references are, how many objects
// there are, which one is the top and where the table of their offsets starts. Objects lie
// between the header and that table; every read below stays inside those bounds.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    std::optional<Strings> read(const std::vector<std::string>& keys) {
        if (!readTrailer()) {
            return std::nullopt;
        }
        const auto top = offsetOf(topObject_);
        if (!top || byteAt(in_, *top) >> 4 != dictionaryKind) {
            return std::nullopt;
        }
        const auto entries = lengthAt(*top);
        if (!entries || entries->count > (table_ - entries->start) / (2 * referenceSize_)) {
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
            const auto key = text(reference(entries->start, index), longestKey);
            if (key && isWanted(keys, *key)) {
                valueObjects[*key] = reference(entries->start, entries->count + index);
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
    struct Length {
        std::uint64_t count;
        std::size_t start;
    };

    // The big-endian number of `width` bytes at `at`, when they lie before `limit`.
    std::optional<std::uint64_t> number(std::uint64_t at, std::size_t width,
                                        std::uint64_t limit) const {
        if (at > limit || limit - at < width) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            value = value << 8 | byteAt(in_, at + k);
        }
        return value;
    }

    bool readTrailer() {
        if (in_.size() < magic.size() + trailerSize || !in_.starts_with(magic)) {
            return false;
        }
        const std::size_t trailer = in_.size() - trailerSize;
        offsetSize_ = byteAt(in_, trailer + 6);
        referenceSize_ = byteAt(in_, trailer + 7);
        objectCount_ = *number(trailer + 8, 8, in_.size());
        topObject_ = *number(trailer + 16, 8, in_.size());
        table_ = *number(trailer + 24, 8, in_.size());
        return offsetSize_ >= 1 && offsetSize_ <= 8 && referenceSize_ >= 1 && referenceSize_ <= 8 &&
               table_ >= magic.size() && table_ <= trailer &&
               objectCount_ <= (trailer - table_) / offsetSize_ && topObject_ < objectCount_;
    }

    // The `index`th object reference of the list at `start` (checked against the table before).
    std::uint64_t reference(std::size_t start, std::uint64_t index) const {
        return *number(start + index * referenceSize_, referenceSize_, table_);
    }

    std::optional<std::size_t> offsetOf(std::uint64_t object) const {
        if (object >= objectCount_) {
            return std::nullopt;
        }
        const auto offset = number(table_ + object * offsetSize_, offsetSize_, in_.size());
        if (!offset || *offset < magic.size() || *offset >= table_) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(*offset);
    }

    // How many elements the object at `at` holds and where they start: the marker's low four
    // bits, or when they are all set, the integer object that follows the marker.
    std::optional<Length> lengthAt(std::size_t at) const {
        const unsigned small = byteAt(in_, at) & 0x0F;
        if (small != 0x0F) {
            return Length{small, at + 1};
        }
        const auto integerMarker = number(at + 1, 1, table_);
        if (!integerMarker || *integerMarker >> 4 != 0x1 || (*integerMarker & 0x0F) > 3) {
            return std::nullopt;
        }
        const std::size_t width = std::size_t{1} << (*integerMarker & 0x0F);
        const auto count = number(at + 2, width, table_);
        if (!count) {
            return std::nullopt;
        }
        return Length{*count, at + 2 + width};
    }

    // The object `object` as UTF-8 text, when it is an ASCII or UTF-16 string of at most
    // `maxLength` characters.
    std::optional<std::string> text(std::uint64_t object,
                                    std::uint64_t maxLength = UINT64_MAX) const {
        const auto at = offsetOf(object);
        const unsigned kind = at ? byteAt(in_, *at) >> 4 : 0;
        if (kind != asciiKind && kind != utf16Kind) {
            return std::nullopt;
        }
        const std::size_t unit = kind == utf16Kind ? 2 : 1;
        const auto length = lengthAt(*at);
        if (!length || length->count > maxLength ||
            length->count > (table_ - length->start) / unit) {
            return std::nullopt;
        }
        const auto bytes = in_.substr(length->start, length->count * unit);
        return kind == asciiKind ? std::optional(std::string(bytes)) : fromUTF16(bytes);
    }

    std::string_view in_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t table_ = 0;
};

} // namespace

std::map<std::string, std::string> topLevelStrings(std::string_view bytes,
                                                   const std::vector<std::string>& keys) {
    return Reader(bytes).read(keys).value_or(Strings());
}

bool looksBinary(std::string_view bytes) {
    return bytes.starts_with(magic);
}

} // namespace BinaryPropertyList
