/*
 * Decodes the saved city list from a stored data value, turning each dictionary into a SavedZone.
 * Bytes that start with the binary magic go to the binary reader, and any other bytes go to the
 * general property-list parser. Any malformed entry fails the whole decode, so a caller never gets
 * a partly read list. Encoding is handed to SavedZoneListWriter.
 */
#include "Platform/BinaryPlistReader.h"
#include "Platform/posix/BinaryPlistLayout.h"
#include "SavedZone.h"
#include "SavedZoneListWriter.h"

namespace {
const QString kId = QStringLiteral("id");
const QString kIdentifier = QStringLiteral("identifier");
const QString kCustomLabel = QStringLiteral("customLabel");
const QString kIsPinned = QStringLiteral("isPinned");

// Only the plain 8-4-4-4-12 form is a UUID here; braces, URNs and other lengths are not.
std::optional<QUuid> strictUuid(const QString& text) {
    // Needs 36 units, with hyphens at 8, 13, 18 and 23 and hex digits everywhere else. A braced
    // form has 38 units and is refused before QUuid ever sees it.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const QChar c = text.at(i);
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    // By this point fromString only ever receives the plain form, with hex digits in either case.
    return QUuid::fromString(text);
}

const PlistValue* member(const PlistValue::Dictionary& entry, const QString& key,
                         PlistValue::Type type) {
    const auto found = entry.find(key);
    // A key that is present with the wrong type is treated the same as a missing key.
    if (found == entry.end() || found->second.type() != type)
        return nullptr;
    return &found->second;
}

std::optional<SavedZone> decodeZone(const PlistValue& value) {
    if (value.type() != PlistValue::Type::dictionary)
        return std::nullopt;
    const PlistValue::Dictionary& entry = value.toDictionary();
    const PlistValue* id = member(entry, kId, PlistValue::Type::string);
    const PlistValue* identifier = member(entry, kIdentifier, PlistValue::Type::string);
    const PlistValue* isPinned = member(entry, kIsPinned, PlistValue::Type::boolean);
    // id, identifier and isPinned are required, and a missing one rejects this entry and so the
    // whole list.
    if (!id || !identifier || !isPinned)
        return std::nullopt;
    const std::optional<QUuid> uuid = strictUuid(id->toString());
    if (!uuid)
        return std::nullopt;
    SavedZone zone{*uuid, identifier->toString(), std::nullopt, isPinned->toBoolean()};
    // customLabel may be absent. If it is present but is not a string, the entry fails instead of
    // losing its label.
    if (entry.contains(kCustomLabel)) {
        const PlistValue* customLabel = member(entry, kCustomLabel, PlistValue::Type::string);
        if (!customLabel)
            return std::nullopt;
        zone.customLabel = customLabel->toString();
    }
    return zone;
}

} // namespace

namespace SavedZoneCoding {

QByteArray encode(const SavedZoneList& zones) {
    return SavedZoneListWriter::write(zones);
}

std::optional<SavedZoneList> decode(const PlistValue& value) {
    // The list is stored as a data blob. Any other stored type counts as unreadable.
    if (!value.isData())
        return std::nullopt;
    const QByteArray bytes = value.toData();
    // The list is binary as written; only a list made by hand is XML.
    const std::optional<PlistValue> list =
        std::string_view(bytes.constData(), std::size_t(bytes.size()))
                .starts_with(BinaryPlistLayout::magic)
            ? BinaryPlistReader::read(bytes)
            : PlistValue::fromBytes(bytes);
    // The top level must be an array. An empty array decodes to an empty list, which is a success.
    if (!list || list->type() != PlistValue::Type::array)
        return std::nullopt;
    SavedZoneList zones;
    zones.reserve(static_cast<qsizetype>(list->toArray().size()));
    for (const PlistValue& item : list->toArray()) {
        std::optional<SavedZone> zone = decodeZone(item);
        // A single bad entry rejects the entire list.
        if (!zone)
            return std::nullopt;
        zones.append(std::move(*zone));
    }
    return zones;
}

} // namespace SavedZoneCoding
