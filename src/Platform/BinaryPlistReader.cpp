#include "BinaryPlistReader.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistWalk.h"
#include "PlistBounds.h"

#include <QTimeZone>
#include <bit>
#include <cmath>

namespace {

// Seconds from 1970-01-01 to the format's reference date, 2001-01-01 (UTC).
constexpr qint64 referenceDateOffset = 978'307'200;

bool isIntegerSize(quint64 size) {
    return size == 1 || size == 2 || size == 4 || size == 8;
}

// Makes property-list values of the objects the walk visits: the kinds a value can hold, and
// dictionaries whose keys are strings.
class ValueMaker {
public:
    using Value = PlistValue;

    ValueMaker(const QByteArray& bytes, const BinaryPlistLayout& layout)
        : m_bytes(bytes), m_layout(layout) {}

    std::optional<PlistValue> leaf(quint64, const BinaryPlistLayout::ObjectHeader& header) const {
        const quint64 count = header.count;
        const quint64 contents = header.contents;
        switch (header.kind) {
        case BinaryPlistKind::simple:
            if (count == BinaryPlistKind::falseValue || count == BinaryPlistKind::trueValue)
                return PlistValue::boolean(count == BinaryPlistKind::trueValue);
            return std::nullopt;
        case BinaryPlistKind::integer:
            return integer(contents, quint64(1) << count);
        case BinaryPlistKind::real:
            return real(contents, quint64(1) << count);
        case BinaryPlistKind::date:
            return count == BinaryPlistKind::dateWidthExponent ? date(contents) : std::nullopt;
        case BinaryPlistKind::data:
            return data(contents, count);
        case BinaryPlistKind::asciiString:
            return latin1(contents, count);
        case BinaryPlistKind::utf16String:
            return utf16(contents, count);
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
    std::optional<PlistValue> integer(quint64 at, quint64 size) const {
        const auto raw = size <= 8 ? m_layout.number(at, unsigned(size)) : std::nullopt;
        if (!raw)
            return std::nullopt;
        // Eight bytes are signed; shorter ones are not.
        return PlistValue::integer(size == 8 ? std::bit_cast<qint64>(*raw) : qint64(*raw));
    }

    std::optional<PlistValue> real(quint64 at, quint64 size) const {
        const auto raw =
            size == 4 || size == 8 ? m_layout.number(at, unsigned(size)) : std::nullopt;
        if (!raw)
            return std::nullopt;
        if (size == 4)
            return PlistValue::real(std::bit_cast<float>(quint32(*raw)));
        return PlistValue::real(std::bit_cast<double>(*raw));
    }

    std::optional<PlistValue> date(quint64 at) const {
        const auto raw = m_layout.number(at, 8);
        if (!raw)
            return std::nullopt;
        const double seconds = std::bit_cast<double>(*raw);
        const double milliseconds = (seconds + double(referenceDateOffset)) * 1000.0;
        // Outside what a date can hold (and NaN) is damage.
        if (!(milliseconds > -8.0e15 && milliseconds < 8.0e15))
            return std::nullopt;
        // Rounded, not cut: a date written back and read again stays the same millisecond.
        return PlistValue::date(
            QDateTime::fromMSecsSinceEpoch(std::llround(milliseconds), QTimeZone::utc()));
    }

    std::optional<PlistValue> data(quint64 at, quint64 length) const {
        if (!m_layout.fits(at, length))
            return std::nullopt;
        return PlistValue::data(m_bytes.mid(qsizetype(at), qsizetype(length)));
    }

    std::optional<PlistValue> latin1(quint64 at, quint64 length) const {
        if (!m_layout.fits(at, length))
            return std::nullopt;
        return PlistValue::string(QString::fromLatin1(m_bytes.constData() + at, qsizetype(length)));
    }

    std::optional<PlistValue> utf16(quint64 at, quint64 units) const {
        if (!m_layout.fits(at, units, 2))
            return std::nullopt;
        QString text(qsizetype(units), Qt::Uninitialized);
        for (quint64 unit = 0; unit < units; ++unit)
            text[qsizetype(unit)] = QChar(char16_t(*m_layout.number(at + 2 * unit, 2)));
        return PlistValue::string(text);
    }

    template <typename Elements> static std::optional<PlistValue> array(Elements& elements) {
        PlistValue::Array items;
        items.reserve(elements.size());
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

    const QByteArray& m_bytes;
    const BinaryPlistLayout& m_layout;
};

} // namespace

namespace BinaryPlistReader {

std::optional<PlistValue> read(const QByteArray& bytes) {
    const auto layout =
        BinaryPlistLayout::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!layout || !isIntegerSize(layout->offsetSize()) || !isIntegerSize(layout->referenceSize()))
        return std::nullopt;
    ValueMaker maker(bytes, *layout);
    // Shared containers are expanded where they are used; the budget keeps a small file from
    // describing an enormous value.
    const BinaryPlistWalk::Limits limits{PlistBounds::deepestNesting,
                                         2 * quint64(bytes.size()) + 64};
    return BinaryPlistWalk(*layout, limits).walk(maker);
}

} // namespace BinaryPlistReader
