#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <optional>

namespace UpdateKit {

// The information property list of a bundle (Contents/Info.plist).
class BundleInfo {
public:
    static std::optional<BundleInfo> read(const QString& bundlePath);

    // True when the key holds a non-empty text.
    bool hasText(const char* key) const;

private:
    explicit BundleInfo(PlistValue::Dictionary entries) : m_entries(std::move(entries)) {}

    PlistValue::Dictionary m_entries;
};

} // namespace UpdateKit
