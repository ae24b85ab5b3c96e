#pragma once

#include <QHash>
#include <QString>

// City names and short menu-bar codes of IANA identifiers.
namespace ZoneLabel {
QString cityName(const QString& identifier);
const QHash<QString, QString>& shortCodes();
QString fallbackCode(const QString& identifier);
} // namespace ZoneLabel
