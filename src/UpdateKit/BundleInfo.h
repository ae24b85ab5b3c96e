#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

namespace UpdateKit {

// The text entries of a bundle's information property list (Contents/Info.plist) that the
// updater asks for.
class BundleInfo {
public:
    // A bundle without a readable Info.plist has no entries.
    static BundleInfo read(const QString& bundlePath, const std::vector<std::string>& keys);

    // True when the key holds a non-empty text.
    bool hasText(const std::string& key) const;

private:
    explicit BundleInfo(std::map<std::string, std::string> entries)
        : m_entries(std::move(entries)) {}

    std::map<std::string, std::string> m_entries;
};

} // namespace UpdateKit
