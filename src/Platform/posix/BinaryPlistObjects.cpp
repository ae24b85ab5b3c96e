/*
 * Decodes scalar plist objects from markers that BinaryPlistLayout has already read: booleans,
 * integers, reals, dates and raw byte or string contents. Each method checks the header's kind and
 * width, then reads through the layout's bounds-checked number or fits. It returns nothing when
 * either check fails.
 */
#include "Platform/posix/BinaryPlistObjects.h"

#include "Platform/posix/BinaryPlistKind.h"

#include <bit>

namespace {

// The width in bytes that the low bits of a number's marker give, when it is one of `widths`.
std::optional<unsigned> widthOf(std::uint64_t exponent, std::initializer_list<unsigned> widths) {
    for (const unsigned width : widths) {
        // The exponent < 64 test keeps the shift defined for any low-bit value. For example,
        // exponent 2 matches width 4.
        if (exponent < 64 && std::uint64_t(1) << exponent == width) {
            return width;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<bool> BinaryPlistObjects::boolean(const ObjectHeader& header) const {
    if (header.kind != BinaryPlistKind::simple || (header.count != BinaryPlistKind::falseValue &&
                                                   header.count != BinaryPlistKind::trueValue)) {
        return std::nullopt;
    }
    return header.count == BinaryPlistKind::trueValue;
}

std::optional<std::int64_t> BinaryPlistObjects::integer(const ObjectHeader& header) const {
    const auto width = header.kind == BinaryPlistKind::integer ? widthOf(header.count, {1, 2, 4, 8})
                                                               : std::nullopt;
    const auto raw = width ? m_layout.number(header.contents, *width) : std::nullopt;
    if (!raw) {
        return std::nullopt;
    }
    // Only an eight-byte integer is reinterpreted as signed. Narrower ones are zero-extended, so
    // the single byte 0xFF gives 255.
    return *width == 8 ? std::bit_cast<std::int64_t>(*raw) : std::int64_t(*raw);
}

std::optional<double> BinaryPlistObjects::real(const ObjectHeader& header) const {
    const auto width =
        header.kind == BinaryPlistKind::real ? widthOf(header.count, {4, 8}) : std::nullopt;
    const auto raw = width ? m_layout.number(header.contents, *width) : std::nullopt;
    if (!raw) {
        return std::nullopt;
    }
    if (*width == 4) {
        // A four-byte real is read as a float and widened to double.
        return std::bit_cast<float>(std::uint32_t(*raw));
    }
    return std::bit_cast<double>(*raw);
}

std::optional<double> BinaryPlistObjects::date(const ObjectHeader& header) const {
    // A date must declare the eight-byte width. Its value is returned as the raw real, with no
    // conversion.
    if (header.kind != BinaryPlistKind::date ||
        header.count != BinaryPlistKind::dateWidthExponent) {
        return std::nullopt;
    }
    const auto raw = m_layout.number(header.contents, 8);
    if (!raw) {
        return std::nullopt;
    }
    return std::bit_cast<double>(*raw);
}

std::optional<std::string_view> BinaryPlistObjects::bytes(const ObjectHeader& header) const {
    // UTF-16 strings count two-byte units, so a count of 3 covers 6 bytes.
    const std::uint64_t unit = header.kind == BinaryPlistKind::utf16String ? 2 : 1;
    if ((header.kind != BinaryPlistKind::data && header.kind != BinaryPlistKind::asciiString &&
         header.kind != BinaryPlistKind::utf16String) ||
        !m_layout.fits(header.contents, header.count, unit)) {
        return std::nullopt;
    }
    // The view points into the layout's bytes and is valid only as long as they are.
    return m_layout.bytes().substr(header.contents, header.count * unit);
}
