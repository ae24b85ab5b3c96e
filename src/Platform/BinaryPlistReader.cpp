#include "BinaryPlistReader.h"

#include "Platform/posix/BinaryPlistLayout.h"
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

class Reader {
public:
    Reader(const QByteArray& bytes, const BinaryPlistLayout& layout)
        : m_bytes(bytes), m_layout(layout) {}

    std::optional<PlistValue> read() {
        if (!isIntegerSize(m_layout.offsetSize()) || !isIntegerSize(m_layout.referenceSize()))
            return std::nullopt;
        // Shared containers are expanded where they are used; this keeps a small file from
        // describing an enormous value.
        m_valueBudget = 2 * quint64(m_bytes.size()) + 64;
        m_onPath.assign(m_layout.objectCount(), false);
        return value(m_layout.topObject(), 0);
    }

private:
    std::optional<PlistValue> value(quint64 object, int depth) {
        const auto offset = m_layout.offsetOf(object);
        if (!offset || depth > PlistBounds::deepestNesting || m_valueBudget == 0 ||
            m_onPath[object])
            return std::nullopt;
        --m_valueBudget;
        m_onPath[object] = true;
        std::optional<PlistValue> result = valueAt(*offset, depth);
        m_onPath[object] = false;
        return result;
    }

    std::optional<PlistValue> valueAt(quint64 at, int depth) {
        const auto header = m_layout.header(at);
        if (!header)
            return std::nullopt;
        const quint64 count = header->count;
        const quint64 contents = header->contents;
        switch (header->kind) {
        case 0x0:
            if (count == 0x8 || count == 0x9)
                return PlistValue::boolean(count == 0x9);
            return std::nullopt;
        case 0x1:
            return integer(contents, quint64(1) << count);
        case 0x2:
            return real(contents, quint64(1) << count);
        case 0x3:
            return count == 0x3 ? date(contents) : std::nullopt;
        case 0x4:
            return data(contents, count);
        case 0x5:
            return latin1(contents, count);
        case 0x6:
            return utf16(contents, count);
        case 0xA:
            return array(contents, count, depth);
        case 0xD:
            return dictionary(contents, count, depth);
        default:
            return std::nullopt;
        }
    }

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

    // The object numbers of `length` references starting at `at`.
    std::optional<std::vector<quint64>> references(quint64 at, quint64 length) const {
        const quint64 size = m_layout.referenceSize();
        if (!m_layout.fits(at, length, size))
            return std::nullopt;
        std::vector<quint64> objects(length);
        for (quint64 i = 0; i < length; ++i)
            objects[i] = *m_layout.referenceAt(at + i * size);
        return objects;
    }

    std::optional<PlistValue> array(quint64 at, quint64 length, int depth) {
        const auto objects = references(at, length);
        if (!objects)
            return std::nullopt;
        PlistValue::Array items;
        items.reserve(objects->size());
        for (const quint64 object : *objects) {
            std::optional<PlistValue> item = value(object, depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PlistValue::array(std::move(items));
    }

    std::optional<PlistValue> dictionary(quint64 at, quint64 length, int depth) {
        if (length > m_layout.objectsEnd())
            return std::nullopt;
        const auto objects = references(at, 2 * length);
        if (!objects)
            return std::nullopt;
        PlistValue::Dictionary entries;
        for (quint64 i = 0; i < length; ++i) {
            const std::optional<PlistValue> key = value(objects->at(i), depth + 1);
            if (!key || !key->isString())
                return std::nullopt;
            std::optional<PlistValue> entry = value(objects->at(length + i), depth + 1);
            if (!entry)
                return std::nullopt;
            entries.emplace(key->toString(), std::move(*entry));
        }
        return PlistValue::dictionary(std::move(entries));
    }

    const QByteArray& m_bytes;
    const BinaryPlistLayout& m_layout;
    quint64 m_valueBudget = 0;
    std::vector<bool> m_onPath;
};

} // namespace

namespace BinaryPlistReader {

std::optional<PlistValue> read(const QByteArray& bytes) {
    const auto layout =
        BinaryPlistLayout::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!layout)
        return std::nullopt;
    return Reader(bytes, *layout).read();
}

} // namespace BinaryPlistReader
