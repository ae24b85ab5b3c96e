#include "BundleInfo.h"

#include "Platform/posix/InfoPlist.h"

#include <QFile>

namespace UpdateKit {

BundleInfo BundleInfo::read(const QString& bundlePath, const std::vector<std::string>& keys) {
    return BundleInfo(InfoPlist::strings(QFile::encodeName(bundlePath).toStdString(), keys));
}

bool BundleInfo::hasText(const std::string& key) const {
    const auto entry = m_entries.find(key);
    return entry != m_entries.end() && !entry->second.empty();
}

} // namespace UpdateKit
