/*
 * Writes the saved list as a binary property list in one pass. Objects 0 to 6 are shared: the top
 * array, four key strings and two Booleans. After them, each city writes its dictionary and then
 * its strings. Each city's object numbers come from adding up objectsOf for the cities before it.
 * So writeShared, writeCity and objectsOf must agree, and objects must be written in exactly their
 * numbered order.
 */
#include "SavedZoneListWriter.h"

#include "Platform/posix/BinaryPlistWriter.h"

#include <array>

namespace {

// Objects written first, by number; the cities' objects follow.
enum SharedObject : quint64 {
    topArray,
    idKey,
    identifierKey,
    customLabelKey,
    isPinnedKey,
    falseObject,
    trueObject,
    // This is both the count of shared objects and the number of the first city's dictionary.
    sharedObjects
};
const std::array<QString, 4> keys{QStringLiteral("id"), QStringLiteral("identifier"),
                                  QStringLiteral("customLabel"), QStringLiteral("isPinned")};

std::u16string_view units(const QString& text) {
    return std::u16string_view(QStringView(text).utf16(), std::size_t(text.size()));
}

quint64 objectsOf(const SavedZone& zone) {
    // A city takes its dictionary, id string and identifier string, plus the nickname when it has
    // one. For example, two cities where one has a nickname take 3 + 4 objects after the 7 shared
    // ones, 14 in all.
    return zone.customLabel ? 4 : 3;
}

quint64 objectCount(const SavedZoneList& zones) {
    quint64 count = sharedObjects;
    for (const SavedZone& zone : zones)
        count += objectsOf(zone);
    return count;
}

class Writer {
public:
    // About what a city with a short nickname takes, so the buffer rarely grows.
    explicit Writer(const SavedZoneList& zones)
        : m_zones(zones), m_out(objectCount(zones), BinaryPlistWriter::Widths::powersOfTwo,
                                std::size_t(zones.size()) * 96 + 128) {}

    QByteArray write() {
        writeShared();
        quint64 next = sharedObjects;
        for (const SavedZone& zone : m_zones) {
            writeCity(zone, next);
            next += objectsOf(zone);
        }
        // The top array's number is passed to finish as the root object.
        return QByteArray::fromStdString(m_out.finish(topArray));
    }

private:
    void writeShared() {
        m_out.beginObject();
        // The top array lists each city's dictionary number, stepping by objectsOf, which is the
        // same sequence write() passes to writeCity.
        m_out.arrayMarker(quint64(m_zones.size()));
        quint64 next = sharedObjects;
        for (const SavedZone& zone : m_zones) {
            m_out.reference(next);
            next += objectsOf(zone);
        }
        // The key strings become objects 1 to 4 in the keys array's order, which must match idKey
        // through isPinnedKey.
        for (const QString& key : keys) {
            m_out.beginObject();
            m_out.string(units(key));
        }
        m_out.beginObject();
        m_out.boolean(false);
        m_out.beginObject();
        m_out.boolean(true);
    }

    // The city's dictionary is object `first`, its texts the objects after it.
    void writeCity(const SavedZone& zone, quint64 first) {
        m_out.beginObject();
        // The entry count matches the key references written below: 3, or 4 with a nickname.
        m_out.dictionaryMarker(objectsOf(zone));
        m_out.reference(idKey);
        m_out.reference(identifierKey);
        if (zone.customLabel)
            m_out.reference(customLabelKey);
        m_out.reference(isPinnedKey);
        // Value references follow the keys in the same order: first + 1 is the id string, first +
        // 2 the identifier and first + 3 the nickname. isPinned points at one of the shared
        // Booleans.
        m_out.reference(first + 1);
        m_out.reference(first + 2);
        if (zone.customLabel)
            m_out.reference(first + 3);
        m_out.reference(zone.isPinned ? trueObject : falseObject);
        m_out.beginObject();
        // The id is written in uppercase without braces, as ASCII, which is a form strictUuid
        // accepts on reading.
        const QByteArray id = zone.id.toByteArray(QUuid::WithoutBraces).toUpper();
        m_out.asciiString(std::string_view(id.constData(), std::size_t(id.size())));
        m_out.beginObject();
        m_out.string(units(zone.identifier));
        if (zone.customLabel) {
            m_out.beginObject();
            m_out.string(units(*zone.customLabel));
        }
    }

    const SavedZoneList& m_zones;
    BinaryPlistWriter m_out;
};

} // namespace

namespace SavedZoneListWriter {

QByteArray write(const SavedZoneList& zones) {
    return Writer(zones).write();
}

} // namespace SavedZoneListWriter
