/*
 * Reads the six Info.plist texts the updater uses through InfoPlist::strings and answers lookups
 * by key from that map.
 */
#include "BundleInfo.h"

#include "Platform/posix/InfoPlist.h"

#include <QFile>

namespace UpdateKit {

BundleInfo BundleInfo::read(const QString& bundlePath) {
    return BundleInfo(
        InfoPlist::strings(QFile::encodeName(bundlePath).toStdString(),
                           {"CFBundleIdentifier", "CFBundleVersion", "CFBundleExecutable",
                            "CFBundleName", "UKFeedURL", "UKPublicEDKey"}));
}

QString BundleInfo::text(const std::string& key) const {
    const auto entry = m_entries.find(key);
    // A missing key gives a null QString, so hasText is false for it.
    return entry != m_entries.end() ? QString::fromStdString(entry->second) : QString();
}

} // namespace UpdateKit
