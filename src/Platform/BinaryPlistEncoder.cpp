#include "BinaryPlistEncoder.h"

#include "Platform/posix/BinaryPlistWriter.h"
#include "PlistDate.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A text as the file holds it: its UTF-8 up to a NUL character.
QByteArray storedText(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    const qsizetype nul = utf8.indexOf('\0');
    if (nul >= 0)
        utf8.truncate(nul);
    return utf8;
}

template <typename T> std::string bitsOf(char tag, T value) {
    std::string identity(1 + sizeof(T), tag);
    std::memcpy(identity.data() + 1, &value, sizeof(T));
    return identity;
}

// One object of the list: a value or a dictionary key, and for a container the objects it refers
// to (a dictionary's keys first, then its values).
struct Object {
    const PlistValue* value = nullptr;
    QByteArray key;
    std::vector<quint64> references;
};

class Encoder {
public:
    QByteArray encode(const PlistValue& top) {
        add(top);
        BinaryPlistWriter writer(m_objects.size(), BinaryPlistWriter::Widths::fewestBytes);
        for (const Object& object : m_objects) {
            writer.beginObject();
            if (object.value)
                write(writer, object);
            else
                writeText(writer, object.key);
        }
        return QByteArray::fromStdString(writer.finish(0));
    }

private:
    // The number of `value`'s object: a new one, or the one of an equal value already numbered.
    quint64 add(const PlistValue& value) {
        const std::string identity = identityOf(value);
        if (!identity.empty()) {
            const auto [found, added] = m_shared.try_emplace(identity, m_objects.size());
            if (!added)
                return found->second;
        }
        const quint64 number = m_objects.size();
        m_objects.push_back({&value, {}, {}});
        const bool isArray = value.type() == PlistValue::Type::array;
        if (!isArray && value.type() != PlistValue::Type::dictionary)
            return number;
        // Numbering what it holds adds objects, so the container's own entry is found again
        // after.
        std::vector<quint64> references =
            isArray ? addItems(value.toArray()) : addEntries(value.toDictionary());
        m_objects[number].references = std::move(references);
        return number;
    }

    std::vector<quint64> addItems(const PlistValue::Array& items) {
        std::vector<quint64> references;
        references.reserve(items.size());
        for (const PlistValue& item : items)
            references.push_back(add(item));
        return references;
    }

    std::vector<quint64> addEntries(const PlistValue::Dictionary& dictionary) {
        // Keys that are one text in the file (equal up to a NUL character) are one key, where the
        // first stands, with the last one's value.
        std::vector<std::pair<QByteArray, const PlistValue*>> entries;
        std::unordered_map<QByteArray, std::size_t> places;
        entries.reserve(dictionary.size());
        for (const auto& [key, value] : dictionary) {
            QByteArray text = storedText(key);
            const auto [place, added] = places.try_emplace(text, entries.size());
            if (added)
                entries.emplace_back(std::move(text), &value);
            else
                entries[place->second].second = &value;
        }
        // Numbered key, value, key, value; referred to as all keys, then all values.
        std::vector<quint64> references(2 * entries.size());
        for (std::size_t index = 0; index < entries.size(); ++index) {
            references[index] = addKey(entries[index].first);
            references[entries.size() + index] = add(*entries[index].second);
        }
        return references;
    }

    quint64 addKey(const QByteArray& key) {
        const auto [found, added] = m_shared.try_emplace('k' + key.toStdString(), m_objects.size());
        if (added)
            m_objects.push_back({nullptr, key, {}});
        return found->second;
    }

    // What makes two values one shared object; empty for values that are never shared.
    static std::string identityOf(const PlistValue& value) {
        switch (value.type()) {
        case PlistValue::Type::string:
            return 's' + storedText(value.toString()).toStdString();
        case PlistValue::Type::boolean:
            return bitsOf('b', value.toBoolean());
        case PlistValue::Type::integer:
            return bitsOf('i', value.toInteger());
        case PlistValue::Type::real:
            return bitsOf('r', value.toReal());
        case PlistValue::Type::date:
            return bitsOf('d', PlistDate::secondsOf(value.toDate()));
        default:
            return {};
        }
    }

    static void writeText(BinaryPlistWriter& writer, const QByteArray& utf8) {
        const bool ascii =
            std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            writer.asciiString(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            return;
        }
        const QString text = QString::fromUtf8(utf8);
        writer.string(std::u16string_view(QStringView(text).utf16(), std::size_t(text.size())));
    }

    // A container's references follow its marker; other objects have none.
    static void write(BinaryPlistWriter& writer, const Object& object) {
        const PlistValue& value = *object.value;
        switch (value.type()) {
        case PlistValue::Type::data: {
            const QByteArray bytes = value.toData();
            writer.data(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            break;
        }
        case PlistValue::Type::string:
            writeText(writer, storedText(value.toString()));
            break;
        case PlistValue::Type::boolean:
            writer.boolean(value.toBoolean());
            break;
        case PlistValue::Type::integer:
            writer.integer(value.toInteger());
            break;
        case PlistValue::Type::real:
            writer.real(value.toReal());
            break;
        case PlistValue::Type::date:
            writer.date(PlistDate::secondsOf(value.toDate()));
            break;
        case PlistValue::Type::array:
            writer.arrayMarker(object.references.size());
            break;
        case PlistValue::Type::dictionary:
            writer.dictionaryMarker(object.references.size() / 2);
            break;
        }
        for (const quint64 reference : object.references)
            writer.reference(reference);
    }

    std::vector<Object> m_objects;
    std::unordered_map<std::string, quint64> m_shared;
};

} // namespace

namespace BinaryPlistEncoder {

QByteArray encode(const PlistValue& value) {
    return Encoder().encode(value);
}

} // namespace BinaryPlistEncoder
