#include "SavedZoneListWriter.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistLayout.h"

#include <algorithm>
#include <array>

namespace {

constexpr char falseMarker =
    char(BinaryPlistKind::marker(BinaryPlistKind::simple, BinaryPlistKind::falseValue));
constexpr char trueMarker =
    char(BinaryPlistKind::marker(BinaryPlistKind::simple, BinaryPlistKind::trueValue));

// Objects written first, by number; the cities' objects follow.
enum SharedObject : quint64 {
    topArray,
    idKey,
    identifierKey,
    customLabelKey,
    isPinnedKey,
    falseObject,
    trueObject,
    sharedObjects
};
const std::array<QString, 4> keys{QStringLiteral("id"), QStringLiteral("identifier"),
                                  QStringLiteral("customLabel"), QStringLiteral("isPinned")};

int byteSize(quint64 value) {
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
}

void appendBigEndian(QByteArray& out, quint64 value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendMarker(QByteArray& out, unsigned kind, quint64 count) {
    if (count < BinaryPlistKind::countFollows) {
        out.append(char(BinaryPlistKind::marker(kind, unsigned(count))));
        return;
    }
    out.append(char(BinaryPlistKind::marker(kind, BinaryPlistKind::countFollows)));
    const int size = byteSize(count);
    // An integer object of 2^n bytes.
    out.append(char(BinaryPlistKind::marker(BinaryPlistKind::integer, size == 1   ? 0
                                                                      : size == 2 ? 1
                                                                      : size == 4 ? 2
                                                                                  : 3)));
    appendBigEndian(out, count, size);
}

void appendAscii(QByteArray& out, const QByteArray& text) {
    appendMarker(out, BinaryPlistKind::asciiString, quint64(text.size()));
    out.append(text);
}

void appendString(QByteArray& out, const QString& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        appendAscii(out, text.toLatin1());
        return;
    }
    // UTF-16 in big-endian order, counted in units.
    appendMarker(out, BinaryPlistKind::utf16String, quint64(text.size()));
    for (const QChar unit : text)
        appendBigEndian(out, unit.unicode(), 2);
}

quint64 objectsOf(const SavedZone& zone) {
    return zone.customLabel ? 4 : 3;
}

class Writer {
public:
    explicit Writer(const SavedZoneList& zones) : m_zones(zones) {
        quint64 count = sharedObjects;
        for (const SavedZone& zone : zones)
            count += objectsOf(zone);
        m_objectCount = count;
        m_referenceSize = byteSize(count - 1);
        m_offsets.reserve(qsizetype(count));
    }

    QByteArray write() {
        m_out =
            QByteArray(BinaryPlistLayout::magic.data(), qsizetype(BinaryPlistLayout::magic.size()));
        // About what a city with a short nickname takes, so the buffer rarely grows.
        m_out.reserve(m_zones.size() * 96 + 128);
        writeShared();
        quint64 next = sharedObjects;
        for (const SavedZone& zone : m_zones) {
            writeCity(zone, next);
            next += objectsOf(zone);
        }
        writeTrailer();
        return m_out;
    }

private:
    void begin() { m_offsets.append(quint64(m_out.size())); }
    void reference(quint64 object) { appendBigEndian(m_out, object, m_referenceSize); }

    void writeShared() {
        begin();
        appendMarker(m_out, BinaryPlistKind::array, quint64(m_zones.size()));
        quint64 next = sharedObjects;
        for (const SavedZone& zone : m_zones) {
            reference(next);
            next += objectsOf(zone);
        }
        for (const QString& key : keys) {
            begin();
            appendString(m_out, key);
        }
        begin();
        m_out.append(falseMarker);
        begin();
        m_out.append(trueMarker);
    }

    // The city's dictionary is object `first`, its texts the objects after it.
    void writeCity(const SavedZone& zone, quint64 first) {
        begin();
        appendMarker(m_out, BinaryPlistKind::dictionary, objectsOf(zone));
        reference(idKey);
        reference(identifierKey);
        if (zone.customLabel)
            reference(customLabelKey);
        reference(isPinnedKey);
        reference(first + 1);
        reference(first + 2);
        if (zone.customLabel)
            reference(first + 3);
        reference(zone.isPinned ? trueObject : falseObject);
        begin();
        appendAscii(m_out, zone.id.toByteArray(QUuid::WithoutBraces).toUpper());
        begin();
        appendString(m_out, zone.identifier);
        if (zone.customLabel) {
            begin();
            appendString(m_out, *zone.customLabel);
        }
    }

    void writeTrailer() {
        const quint64 tableOffset = quint64(m_out.size());
        const int offsetSize = byteSize(tableOffset);
        for (const quint64 offset : std::as_const(m_offsets))
            appendBigEndian(m_out, offset, offsetSize);
        m_out.append(QByteArray(6, '\0'));
        m_out.append(char(offsetSize));
        m_out.append(char(m_referenceSize));
        appendBigEndian(m_out, m_objectCount, 8);
        appendBigEndian(m_out, topArray, 8);
        appendBigEndian(m_out, tableOffset, 8);
    }

    const SavedZoneList& m_zones;
    quint64 m_objectCount = 0;
    int m_referenceSize = 1;
    QList<quint64> m_offsets;
    QByteArray m_out;
};

} // namespace

namespace SavedZoneListWriter {

QByteArray write(const SavedZoneList& zones) {
    return Writer(zones).write();
}

} // namespace SavedZoneListWriter
