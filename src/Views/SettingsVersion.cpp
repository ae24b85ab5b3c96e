#include "SettingsVersion.h"

#include "Platform/posix/InfoPlist.h"

#include <QFile>

namespace SettingsVersion {

namespace {

const std::string shortVersionKey = "CFBundleShortVersionString";
const std::string buildKey = "CFBundleVersion";

QString textOr(const std::map<std::string, std::string>& info, const std::string& key,
               const QString& fallback) {
    const auto entry = info.find(key);
    return entry != info.end() ? QString::fromStdString(entry->second) : fallback;
}

} // namespace

QString ofBundle(const QString& bundlePath) {
    const auto info = InfoPlist::strings(QFile::encodeName(bundlePath).toStdString(),
                                         {shortVersionKey, buildKey});
    return textOr(info, shortVersionKey, QStringLiteral("1.1")) + QStringLiteral(" (") +
           textOr(info, buildKey, QStringLiteral("2")) + QLatin1Char(')');
}

} // namespace SettingsVersion
