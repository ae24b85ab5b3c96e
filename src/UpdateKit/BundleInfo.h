#pragma once

#include <QString>
#include <map>
#include <string>

namespace UpdateKit {

// The text entries of a bundle's information property list (Contents/Info.plist) that the
// updater asks for: the identifier, version, name and program of the bundle and the feed
// settings. Any thread.
class BundleInfo {
public:
    // A bundle without a readable Info.plist has no entries.
    static BundleInfo read(const QString& bundlePath);
    // The same for the bundle folder open as `bundle`, reached without following any link (one in
    // the bundle, or one put in the place of its Info.plist, gives no entries).
    static BundleInfo readWithoutLinks(int bundle);

    // The text under the key; empty when it is missing or not a text.
    QString text(const std::string& key) const;
    // True when the key holds a non-empty text.
    bool hasText(const std::string& key) const { return !text(key).isEmpty(); }

    QString identifier() const { return text("CFBundleIdentifier"); }
    QString version() const { return text("CFBundleVersion"); }
    QString executable() const { return text("CFBundleExecutable"); }

private:
    explicit BundleInfo(std::map<std::string, std::string> entries)
        : m_entries(std::move(entries)) {}

    std::map<std::string, std::string> m_entries;
};

} // namespace UpdateKit
