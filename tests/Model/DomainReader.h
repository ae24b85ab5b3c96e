#pragma once

#include <QJsonObject>
#include <QString>

// The defaults domain file as an independent reader (python3's plistlib) sees it: every key with
// its value as JSON, and "quorvel.zones" decoded from its property-list data into the list.
// Data values other than the list come back as {"data": "<hex>"}.
QJsonObject readDomainWithPython(const QString& path);
