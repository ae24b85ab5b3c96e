#include "SettingsVersion.h"

#include <QFile>

namespace SettingsVersion {

namespace {

QString textOr(const PlistValue::Dictionary& info, const QString& key, const QString& fallback) {
    const auto entry = info.find(key);
    return entry != info.end() && entry->second.isString() ? entry->second.toString() : fallback;
}

PlistValue::Dictionary infoDictionary(const QString& bundlePath) {
    QFile file(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (bundlePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const auto info = PlistValue::fromBytes(file.readAll());
    if (!info || info->type() != PlistValue::Type::dictionary)
        return {};
    return info->toDictionary();
}

} // namespace

QString fromInfo(const PlistValue::Dictionary& info) {
    return textOr(info, QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.1")) +
           QStringLiteral(" (") +
           textOr(info, QStringLiteral("CFBundleVersion"), QStringLiteral("2")) + QLatin1Char(')');
}

QString ofBundle(const QString& bundlePath) {
    return fromInfo(infoDictionary(bundlePath));
}

} // namespace SettingsVersion
