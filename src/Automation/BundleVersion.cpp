/*
 * Reads a bundle's short version string by asking the plist reader for that one key; a missing key
 * gives an empty string.
 */
#include "BundleVersion.h"

#include "Platform/posix/InfoPlist.h"

#include <QFile>

namespace BundleVersion {

QString shortVersion(const QString& bundlePath) {
    const std::string key = "CFBundleShortVersionString";
    const auto info = InfoPlist::strings(QFile::encodeName(bundlePath).toStdString(), {key});
    const auto version = info.find(key);
    return version == info.end() ? QString() : QString::fromStdString(version->second);
}

} // namespace BundleVersion
