#include "BundleVersion.h"

#include "Platform/PlistValue.h"

#include <QFile>

namespace BundleVersion {

QString shortVersion(const QString& bundlePath) {
    QFile file(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (bundlePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const auto info = PlistValue::fromBytes(file.readAll());
    if (!info || info->type() != PlistValue::Type::dictionary)
        return {};
    const auto& entries = info->toDictionary();
    const auto version = entries.find(QStringLiteral("CFBundleShortVersionString"));
    if (version == entries.end() || !version->second.isString())
        return {};
    return version->second.toString();
}

} // namespace BundleVersion
