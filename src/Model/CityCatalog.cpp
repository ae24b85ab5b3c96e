/*
 * Decodes the bundled JSON city list into CityEntry values, all or nothing, and keeps the first
 * load for the life of the process. shared() reads the file at bundledPath() and passes its bytes
 * to decode(), which checks each element with decodeEntry. Every failure on the way collapses into
 * an empty catalogue.
 */
#include "CityCatalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<CityEntry> decodeEntry(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(u"name");
    const QJsonValue identifier = object.value(u"identifier");
    const QJsonValue country = object.value(u"country");
    if (!name.isString() || !identifier.isString() || !country.isString())
        return std::nullopt;
    return CityEntry(name.toString(), identifier.toString(), country.toString(),
                     object.value(u"latitude").toDouble(), object.value(u"longitude").toDouble());
}

QList<CityEntry> loadBundled() {
    QFile file(CityCatalog::bundledPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An unopenable file and a failed decode both give an empty list, so callers of shared()
    // cannot tell them apart.
    return CityCatalog::decode(file.readAll()).value_or(QList<CityEntry>{});
}

} // namespace

namespace CityCatalog {

const QList<CityEntry>& shared() {
    // A function-local static is initialised once, even when the first calls run at the same time;
    // later changes to the file are not seen.
    static const QList<CityEntry> catalog = loadBundled();
    return catalog;
}

QString bundledPath() {
    // The path is relative to the executable's directory: its parent's Resources folder.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/cities.json");
}

std::optional<QList<CityEntry>> decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<CityEntry> entries;
    entries.reserve(array.size());
    for (const QJsonValue& value : array) {
        std::optional<CityEntry> entry = decodeEntry(value);
        // One malformed element discards the whole array, not just that city.
        if (!entry)
            return std::nullopt;
        entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace CityCatalog
