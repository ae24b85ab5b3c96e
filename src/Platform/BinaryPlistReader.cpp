/*
 * Turns the bytes of a binary property list into a PlistValue, or into nothing when the file is
 * damaged or holds something a PlistValue cannot. read() parses the layout, accepts only offset
 * and reference widths of 1, 2, 4 or 8 bytes, and hands a ValueMaker to a walk that is bounded in
 * nesting depth and in total work. The walk calls leaf() for scalar objects and container() for
 * arrays, dictionaries and sets, passing elements that are visited on demand. A nullopt from any
 * maker step travels up and fails the whole read.
 */
#include "BinaryPlistReader.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistObjects.h"
#include "Platform/posix/BinaryPlistWalk.h"
#include "PlistBounds.h"

#include <QTimeZone>
#include <cmath>

namespace {

// These are the only widths the integer reads take, so read() refuses any other width before
// walking.
bool isIntegerSize(quint64 size) {
    return size == 1 || size == 2 || size == 4 || size == 8;
}

// Makes property-list values of the objects the walk visits: the kinds a value can hold, and
// dictionaries whose keys are strings.
class ValueMaker {
public:
    using Value = PlistValue;

    explicit ValueMaker(const BinaryPlistLayout& layout) : m_objects(layout) {}

    // The object number is ignored and the header alone decides the value. A failed read of the
    // object's body, or any kind not listed, yields nothing.
    std::optional<PlistValue> leaf(quint64, const BinaryPlistLayout::ObjectHeader& header) const {
        switch (header.kind) {
        case BinaryPlistKind::simple:
            return made(m_objects.boolean(header), PlistValue::boolean);
        case BinaryPlistKind::integer:
            return made(m_objects.integer(header), PlistValue::integer);
        case BinaryPlistKind::real:
            return made(m_objects.real(header), PlistValue::real);
        case BinaryPlistKind::date:
            return date(header);
        case BinaryPlistKind::data:
            return made(m_objects.bytes(header), [](std::string_view bytes) {
                return PlistValue::data(QByteArray(bytes.data(), qsizetype(bytes.size())));
            });
        case BinaryPlistKind::asciiString:
            // Each byte becomes one Latin-1 character, so bytes of 0x80 and up still decode
            // instead of failing.
            return made(m_objects.bytes(header), [](std::string_view bytes) {
                return PlistValue::string(
                    QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
            });
        case BinaryPlistKind::utf16String:
            return made(m_objects.bytes(header), utf16);
        default:
            return std::nullopt;
        }
    }

    // Sets are no property-list value.
    template <typename Elements>
    std::optional<PlistValue> container(const BinaryPlistLayout::ObjectHeader& header,
                                        Elements& elements) const {
        if (header.kind == BinaryPlistKind::array)
            return array(elements);
        if (header.kind == BinaryPlistKind::dictionary)
            return dictionary(header.count, elements);
        return std::nullopt;
    }

private:
    template <typename T, typename Make>
    static std::optional<PlistValue> made(const std::optional<T>& read, Make make) {
        if (!read)
            return std::nullopt;
        return make(*read);
    }

    std::optional<PlistValue> date(const BinaryPlistLayout::ObjectHeader& header) const {
        const std::optional<double> seconds = m_objects.date(header);
        if (!seconds)
            return std::nullopt;
        // Binary dates count seconds from a reference date; adding referenceDateOffset moves them
        // to the Unix epoch before the conversion to milliseconds.
        const double milliseconds =
            (*seconds + double(BinaryPlistObjects::referenceDateOffset)) * 1000.0;
        // Outside what a date can hold (and NaN) is damage.
        if (!(milliseconds > -8.0e15 && milliseconds < 8.0e15))
            return std::nullopt;
        // Rounded, not cut: a date written back and read again stays the same millisecond.
        return PlistValue::date(
            QDateTime::fromMSecsSinceEpoch(std::llround(milliseconds), QTimeZone::utc()));
    }

    // Big-endian units, two bytes each.
    static PlistValue utf16(std::string_view bytes) {
        // Halving drops an odd trailing byte, so 5 bytes give 2 units. Each unit is built high
        // byte first: 0x00 0x41 gives 'A'. Surrogate halves are copied as they stand.
        QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
        for (qsizetype unit = 0; unit < text.size(); ++unit)
            text[unit] = QChar(char16_t(uchar(bytes[std::size_t(2 * unit)]) << 8 |
                                        uchar(bytes[std::size_t(2 * unit + 1)])));
        return PlistValue::string(text);
    }

    template <typename Elements> static std::optional<PlistValue> array(Elements& elements) {
        PlistValue::Array items;
        items.reserve(elements.size());
        // One failing element fails the whole array; a partial array is never returned.
        for (quint64 index = 0; index < elements.size(); ++index) {
            std::optional<PlistValue> item = elements.visit(index);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PlistValue::array(std::move(items));
    }

    template <typename Elements>
    static std::optional<PlistValue> dictionary(quint64 length, Elements& elements) {
        PlistValue::Dictionary entries;
        // Keys sit at element indices 0 to length − 1 and values at length to 2·length − 1, so
        // with length 2 the pairs are (0, 2) and (1, 3). A key that is not a string rejects the
        // whole dictionary.
        for (quint64 index = 0; index < length; ++index) {
            const std::optional<PlistValue> key = elements.visit(index);
            if (!key || !key->isString())
                return std::nullopt;
            std::optional<PlistValue> entry = elements.visit(length + index);
            if (!entry)
                return std::nullopt;
            entries.emplace(key->toString(), std::move(*entry));
        }
        return PlistValue::dictionary(std::move(entries));
    }

    BinaryPlistObjects m_objects;
};

} // namespace

namespace BinaryPlistReader {

std::optional<PlistValue> read(const QByteArray& bytes) {
    const auto layout =
        BinaryPlistLayout::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!layout || !isIntegerSize(layout->offsetSize()) || !isIntegerSize(layout->referenceSize()))
        return std::nullopt;
    ValueMaker maker(*layout);
    // Shared containers are expanded where they are used; the budget keeps a small file from
    // describing an enormous value.
    const BinaryPlistWalk::Limits limits{PlistBounds::deepestNesting,
                                         2 * quint64(bytes.size()) + 64};
    return BinaryPlistWalk(*layout, limits).walk(maker);
}

} // namespace BinaryPlistReader
