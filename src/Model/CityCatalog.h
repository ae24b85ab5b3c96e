#pragma once

#include "CityEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The city catalogue of the app bundle, Resources/cities.json.
namespace CityCatalog {
// Read once, on first use; empty when the file is missing or does not decode.
const QList<CityEntry>& shared();
// The catalogue file of the bundle that holds the running executable.
QString bundledPath();
// A JSON array of objects with the text keys "name", "identifier" and "country" (and optional
// numeric "latitude" and "longitude"); no value when any entry breaks that form.
std::optional<QList<CityEntry>> decode(const QByteArray& json);
} // namespace CityCatalog
