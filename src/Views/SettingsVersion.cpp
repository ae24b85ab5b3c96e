/*
 * Reads the bundle's info once and joins its short version and build number as "short (build)".
 */
#include "SettingsVersion.h"

#include "Platform/BundleInfo.h"

namespace SettingsVersion {

QString ofBundle(const QString& bundlePath) {
    const BundleInfo info = BundleInfo::read(bundlePath);
    return info.shortVersion(QStringLiteral("1.1")) + QStringLiteral(" (") +
           info.text("CFBundleVersion", QStringLiteral("2")) + QLatin1Char(')');
}

} // namespace SettingsVersion
