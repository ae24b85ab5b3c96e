#include "BinaryPlistReader.h"

#include <QTimeZone>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;
// Seconds from 1970-01-01 to the format's reference date, 2001-01-01 (UTC).
constexpr qint64 referenceDateOffset = 978'307'200;

bool isIntegerSize(quint64 size) {
    return size == 1 || size == 2 || size == 4 || size == 8;
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    std::optional<PlistValue> read() {
        if (m_bytes.size() < headerSize + trailerSize || !m_bytes.startsWith("bplist00"))
            return std::nullopt;
        const qsizetype trailer = m_bytes.size() - trailerSize;
        m_offsetSize = byteAt(trailer + 6);
        m_referenceSize = byteAt(trailer + 7);
        m_objectCount = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        if (!isIntegerSize(m_offsetSize) || !isIntegerSize(m_referenceSize) ||
            m_tableOffset < quint64(headerSize) || m_tableOffset > quint64(trailer) ||
            m_objectCount == 0 || top >= m_objectCount ||
            m_objectCount > (quint64(trailer) - m_tableOffset) / m_offsetSize)
            return std::nullopt;
        // Shared containers are expanded where they are used; this keeps a small file from
        // describing an enormous value.
        m_valueBudget = 2 * quint64(m_bytes.size()) + 64;
        m_onPath.assign(m_objectCount, false);
        return value(top, 0);
    }

private:
    quint64 byteAt(quint64 at) const { return quint8(m_bytes.at(qsizetype(at))); }

    quint64 bigEndian(quint64 at, quint64 size) const {
        quint64 result = 0;
        for (quint64 i = 0; i < size; ++i)
            result = (result << 8) | byteAt(at + i);
        return result;
    }

    // Whether [at, at + size) lies within the objects, before the offset table.
    bool fits(quint64 at, quint64 size) const {
        return at <= m_tableOffset && size <= m_tableOffset - at;
    }

    std::optional<quint64> objectOffset(quint64 object) const {
        if (object >= m_objectCount)
            return std::nullopt;
        const quint64 offset = bigEndian(m_tableOffset + object * m_offsetSize, m_offsetSize);
        if (offset < quint64(headerSize) || !fits(offset, 1))
            return std::nullopt;
        return offset;
    }

    // The count in a marker's low nibble, or in the integer object after it; `at` moves past.
    std::optional<quint64> count(quint64& at, quint64 nibble) const {
        if (nibble != 0xF)
            return nibble;
        if (!fits(at, 1) || (byteAt(at) & 0xF0) != 0x10)
            return std::nullopt;
        const quint64 size = quint64(1) << (byteAt(at) & 0x0F);
        if (size > 8 || !fits(at + 1, size))
            return std::nullopt;
        const quint64 result = bigEndian(at + 1, size);
        at += 1 + size;
        return result;
    }

    std::optional<PlistValue> value(quint64 object, int depth) {
        const auto offset = objectOffset(object);
        if (!offset || depth > BinaryPlistReader::maxDepth || m_valueBudget == 0 ||
            m_onPath[object])
            return std::nullopt;
        --m_valueBudget;
        m_onPath[object] = true;
        std::optional<PlistValue> result = valueAt(*offset, depth);
        m_onPath[object] = false;
        return result;
    }

    std::optional<PlistValue> valueAt(quint64 at, int depth) {
        const quint64 marker = byteAt(at);
        const quint64 nibble = marker & 0x0F;
        ++at;
        switch (marker >> 4) {
        case 0x0:
            if (nibble == 0x8 || nibble == 0x9)
                return PlistValue::boolean(nibble == 0x9);
            return std::nullopt;
        case 0x1:
            return integer(at, quint64(1) << nibble);
        case 0x2:
            return real(at, quint64(1) << nibble);
        case 0x3:
            return nibble == 0x3 ? date(at) : std::nullopt;
        default:
            break;
        }
        const auto length = count(at, nibble);
        if (!length)
            return std::nullopt;
        switch (marker >> 4) {
        case 0x4:
            return data(at, *length);
        case 0x5:
            return latin1(at, *length);
        case 0x6:
            return utf16(at, *length);
        case 0xA:
            return array(at, *length, depth);
        case 0xD:
            return dictionary(at, *length, depth);
        default:
            return std::nullopt;
        }
    }

    std::optional<PlistValue> integer(quint64 at, quint64 size) const {
        if (size > 8 || !fits(at, size))
            return std::nullopt;
        const quint64 raw = bigEndian(at, size);
        // Eight bytes are signed; shorter ones are not.
        return PlistValue::integer(size == 8 ? std::bit_cast<qint64>(raw) : qint64(raw));
    }

    std::optional<PlistValue> real(quint64 at, quint64 size) const {
        if (size == 4 && fits(at, 4))
            return PlistValue::real(std::bit_cast<float>(quint32(bigEndian(at, 4))));
        if (size == 8 && fits(at, 8))
            return PlistValue::real(std::bit_cast<double>(bigEndian(at, 8)));
        return std::nullopt;
    }

    std::optional<PlistValue> date(quint64 at) const {
        if (!fits(at, 8))
            return std::nullopt;
        const double seconds = std::bit_cast<double>(bigEndian(at, 8));
        const double milliseconds = (seconds + double(referenceDateOffset)) * 1000.0;
        // Outside what a date can hold (and NaN) is damage.
        if (!(milliseconds > -8.0e15 && milliseconds < 8.0e15))
            return std::nullopt;
        // Rounded, not cut: a date written back and read again stays the same millisecond.
        return PlistValue::date(
            QDateTime::fromMSecsSinceEpoch(std::llround(milliseconds), QTimeZone::utc()));
    }

    std::optional<PlistValue> data(quint64 at, quint64 length) const {
        if (!fits(at, length))
            return std::nullopt;
        return PlistValue::data(m_bytes.mid(qsizetype(at), qsizetype(length)));
    }

    std::optional<PlistValue> latin1(quint64 at, quint64 length) const {
        if (!fits(at, length))
            return std::nullopt;
        return PlistValue::string(QString::fromLatin1(m_bytes.constData() + at, qsizetype(length)));
    }

    std::optional<PlistValue> utf16(quint64 at, quint64 units) const {
        if (units > m_tableOffset / 2 || !fits(at, units * 2))
            return std::nullopt;
        QString text(qsizetype(units), Qt::Uninitialized);
        for (quint64 unit = 0; unit < units; ++unit)
            text[qsizetype(unit)] = QChar(char16_t(bigEndian(at + 2 * unit, 2)));
        return PlistValue::string(text);
    }

    // The object numbers of `length` references starting at `at`.
    std::optional<std::vector<quint64>> references(quint64 at, quint64 length) const {
        if (length > m_tableOffset / m_referenceSize || !fits(at, length * m_referenceSize))
            return std::nullopt;
        std::vector<quint64> objects(length);
        for (quint64 i = 0; i < length; ++i)
            objects[i] = bigEndian(at + i * m_referenceSize, m_referenceSize);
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
        if (length > m_tableOffset)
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
    quint64 m_offsetSize = 0;
    quint64 m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
    quint64 m_valueBudget = 0;
    std::vector<bool> m_onPath;
};

} // namespace

namespace BinaryPlistReader {

std::optional<PlistValue> read(const QByteArray& bytes) {
    return Reader(bytes).read();
}

} // namespace BinaryPlistReader
