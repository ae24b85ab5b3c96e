#include "BundleInfo.h"

#include <QFile>

namespace UpdateKit {

std::optional<BundleInfo> BundleInfo::read(const QString& bundlePath) {
    QFile file(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto plist = PlistValue::fromBytes(file.readAll());
    if (!plist || plist->type() != PlistValue::Type::dictionary)
        return std::nullopt;
    return BundleInfo(plist->toDictionary());
}

bool BundleInfo::hasText(const char* key) const {
    const auto entry = m_entries.find(QString::fromLatin1(key));
    return entry != m_entries.end() && entry->second.isString() &&
           !entry->second.toString().isEmpty();
}

} // namespace UpdateKit
