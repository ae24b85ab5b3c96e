/*
 * Serializes objects into one growing byte string. Each beginObject() records where the next
 * object starts, and the value writers append a marker byte and a big-endian payload. finish()
 * appends the offset table and a 32-byte trailer. The reference width is fixed at construction
 * from the object count, while the offset width is fixed only in finish(), once the table's
 * position is known.
 */
#include "Platform/posix/BinaryPlistWriter.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistLayout.h"

#include <algorithm>
#include <bit>

namespace {

unsigned widthOf(std::uint64_t value) {
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
}

unsigned fewestBytesOf(std::uint64_t value) {
    // Three bytes only for values from 0x10000 to 0xFFFFFF. For example, 70000 takes 3 bytes and
    // 300 takes 2.
    return value <= 0xFFFFFF && value > 0xFFFF ? 3 : widthOf(value);
}

// The low bits of an integer's marker: the power of two of its width.
unsigned widthExponent(unsigned width) {
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

bool isAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter(std::uint64_t objectCount, Widths widths,
                                     std::size_t expectedSize)
    : m_widths(widths), m_objectCount(objectCount),
      m_referenceSize(widths == Widths::powersOfTwo ? widthOf(objectCount - 1)
                                                    : fewestBytesOf(objectCount)) {
    m_offsets.reserve(objectCount);
    // The header comes first, so the first object's offset equals the magic's length.
    m_out = BinaryPlistLayout::magic;
    m_out.reserve(expectedSize);
}

void BinaryPlistWriter::beginObject() {
    m_offsets.push_back(m_out.size());
}

void BinaryPlistWriter::boolean(bool value) {
    m_out.push_back(char(
        BinaryPlistKind::marker(BinaryPlistKind::simple,
                                value ? BinaryPlistKind::trueValue : BinaryPlistKind::falseValue)));
}

void BinaryPlistWriter::integer(std::int64_t value) {
    // A negative value becomes a large unsigned one, so widthOf gives it eight bytes; -1 is
    // written as eight 0xFF bytes.
    const auto bits = static_cast<std::uint64_t>(value);
    number(BinaryPlistKind::integer, bits, widthOf(bits));
}

void BinaryPlistWriter::real(double value) {
    // NaN is no float equal to itself, so it takes eight bytes.
    const auto single = static_cast<float>(value);
    // 0.5 survives the round trip through float and takes four bytes; 0.1 does not and takes
    // eight.
    if (single == value) {
        number(BinaryPlistKind::real, std::bit_cast<std::uint32_t>(single), 4);
    } else {
        number(BinaryPlistKind::real, std::bit_cast<std::uint64_t>(value), 8);
    }
}

void BinaryPlistWriter::date(double seconds) {
    number(BinaryPlistKind::date, std::bit_cast<std::uint64_t>(seconds), 8);
}

void BinaryPlistWriter::data(std::string_view bytes) {
    marker(BinaryPlistKind::data, bytes.size());
    m_out.append(bytes);
}

void BinaryPlistWriter::asciiString(std::string_view text) {
    marker(BinaryPlistKind::asciiString, text.size());
    m_out.append(text);
}

void BinaryPlistWriter::string(std::u16string_view text) {
    if (isAscii(text)) {
        marker(BinaryPlistKind::asciiString, text.size());
        for (const char16_t unit : text) {
            m_out.push_back(char(unit));
        }
        return;
    }
    marker(BinaryPlistKind::utf16String, text.size());
    for (const char16_t unit : text) {
        bigEndian(unit, 2);
    }
}

void BinaryPlistWriter::arrayMarker(std::uint64_t count) {
    marker(BinaryPlistKind::array, count);
}

void BinaryPlistWriter::dictionaryMarker(std::uint64_t count) {
    marker(BinaryPlistKind::dictionary, count);
}

void BinaryPlistWriter::reference(std::uint64_t object) {
    bigEndian(object, m_referenceSize);
}

std::string BinaryPlistWriter::finish(std::uint64_t topObject) {
    // The table starts where the last object ends. That position is larger than every offset in
    // it, so it alone decides the offset width.
    const std::uint64_t table = m_out.size();
    const unsigned offsetSize =
        m_widths == Widths::powersOfTwo ? widthOf(table) : fewestBytesOf(table);
    for (const std::uint64_t offset : m_offsets) {
        bigEndian(offset, offsetSize);
    }
    // The trailer is six unused bytes and the two widths, then the object count, top object and
    // table position at eight bytes each.
    m_out.append(6, '\0');
    m_out.push_back(char(offsetSize));
    m_out.push_back(char(m_referenceSize));
    bigEndian(m_objectCount, 8);
    bigEndian(topObject, 8);
    bigEndian(table, 8);
    return std::move(m_out);
}

void BinaryPlistWriter::marker(unsigned kind, std::uint64_t count) {
    // A small count fits in the marker's low bits. A larger one is marked with countFollows and
    // written after it as a whole integer object with its own marker.
    if (count < BinaryPlistKind::countFollows) {
        m_out.push_back(char(BinaryPlistKind::marker(kind, unsigned(count))));
        return;
    }
    m_out.push_back(char(BinaryPlistKind::marker(kind, BinaryPlistKind::countFollows)));
    number(BinaryPlistKind::integer, count, widthOf(count));
}

void BinaryPlistWriter::number(unsigned kind, std::uint64_t value, unsigned width) {
    m_out.push_back(char(BinaryPlistKind::marker(kind, widthExponent(width))));
    bigEndian(value, width);
}

void BinaryPlistWriter::bigEndian(std::uint64_t value, unsigned width) {
    // Most significant byte first: a width of 3 writes bits 23 down to 0.
    for (unsigned shift = width * 8; shift > 0; shift -= 8) {
        m_out.push_back(char(value >> (shift - 8) & 0xFF));
    }
}
