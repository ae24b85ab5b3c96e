/*
 * Validates a binary property list's trailer once, then serves bounds-checked reads of numbers,
 * offsets and object markers. parse runs readTrailer, which fixes the widths, the object count,
 * the top object and the table's start. Every later read is checked by fits against that table
 * start, so reads stay between the header and the offset table.
 */
#include "Platform/posix/BinaryPlistLayout.h"

#include "Platform/posix/BinaryPlistKind.h"

namespace {

// The widest integer object a count may be: eight bytes.
constexpr unsigned widestCountExponent = 3;

} // namespace

std::optional<BinaryPlistLayout> BinaryPlistLayout::parse(std::string_view bytes) {
    BinaryPlistLayout layout(bytes);
    if (!layout.readTrailer()) {
        return std::nullopt;
    }
    return layout;
}

bool BinaryPlistLayout::readTrailer() {
    if (bytes_.size() < magic.size() + trailerSize || !bytes_.starts_with(magic)) {
        return false;
    }
    const std::uint64_t trailer = bytes_.size() - trailerSize;
    // The trailer's first six bytes are not read. The widths sit at bytes 6 and 7, followed by
    // three eight-byte big-endian fields from byte 8.
    offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
    referenceSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
    objectCount_ = bigEndian(trailer + 8, 8);
    topObject_ = bigEndian(trailer + 16, 8);
    table_ = bigEndian(trailer + 24, 8);
    // The count check divides instead of multiplying, so a huge count cannot overflow. For
    // example, with a 40-byte table and two-byte offsets, at most 20 objects pass.
    return offsetSize_ >= 1 && offsetSize_ <= 8 && referenceSize_ >= 1 && referenceSize_ <= 8 &&
           table_ >= magic.size() && table_ <= trailer &&
           objectCount_ <= (trailer - table_) / offsetSize_ && topObject_ < objectCount_;
}

std::uint64_t BinaryPlistLayout::bigEndian(std::uint64_t at, unsigned width) const {
    std::uint64_t value = 0;
    for (unsigned k = 0; k < width; ++k) {
        value = value << 8 | static_cast<unsigned char>(bytes_[at + k]);
    }
    return value;
}

bool BinaryPlistLayout::fits(std::uint64_t at, std::uint64_t count, std::uint64_t unitSize) const {
    // Testing at <= table_ first keeps table_ - at from wrapping. A unitSize of 0 accepts any
    // count.
    return at <= table_ && (unitSize == 0 || count <= (table_ - at) / unitSize);
}

std::optional<std::uint64_t> BinaryPlistLayout::number(std::uint64_t at, unsigned width) const {
    if (width > 8 || !fits(at, width)) {
        return std::nullopt;
    }
    return bigEndian(at, width);
}

std::optional<std::uint64_t> BinaryPlistLayout::offsetOf(std::uint64_t object) const {
    if (object >= objectCount_) {
        return std::nullopt;
    }
    // The table was checked to hold every object's offset when the trailer was read.
    const std::uint64_t offset = bigEndian(table_ + object * offsetSize_, offsetSize_);
    // Offsets pointing into the header or past the objects are refused.
    if (offset < magic.size() || offset >= table_) {
        return std::nullopt;
    }
    return offset;
}

std::optional<BinaryPlistLayout::ObjectHeader> BinaryPlistLayout::header(std::uint64_t at) const {
    const auto marker = number(at, 1);
    if (!marker) {
        return std::nullopt;
    }
    const unsigned kind = static_cast<unsigned>(*marker >> 4);
    const unsigned small = static_cast<unsigned>(*marker & 0x0F);
    if (small != BinaryPlistKind::countFollows || !BinaryPlistKind::countsElements(kind)) {
        return ObjectHeader{kind, small, at + 1};
    }
    const auto countMarker = number(at + 1, 1);
    if (!countMarker || *countMarker >> 4 != BinaryPlistKind::integer ||
        (*countMarker & 0x0F) > widestCountExponent) {
        return std::nullopt;
    }
    // Low bits 0 to 3 give a count integer of 1, 2, 4 or 8 bytes. For example, a count marker of
    // 0x11 reads a two-byte count at at + 2.
    const unsigned width = 1U << (*countMarker & 0x0F);
    const auto count = number(at + 2, width);
    if (!count) {
        return std::nullopt;
    }
    return ObjectHeader{kind, *count, at + 2 + width};
}
