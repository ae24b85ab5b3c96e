#pragma once

#include <QString>
#include <map>
#include <string>

// The text entries of a bundle's information property list (Contents/Info.plist) that the
// programs ask for: the identifier, name, program and both versions of the bundle, and the update
// feed's address and key. Any thread.
class BundleInfo {
public:
    // A bundle without a readable Info.plist has no entries.
    static BundleInfo read(const QString& bundlePath);
    // The same for the bundle folder open as `bundle`, reached without following any link (one in
    // the bundle, or one put in the place of its Info.plist, gives no entries).
    static BundleInfo readWithoutLinks(int bundle);

    // The text under the key; `fallback` when it is missing or not a text.
    QString text(const std::string& key, const QString& fallback = QString()) const;
    // True when the key holds a non-empty text.
    bool hasText(const std::string& key) const { return !text(key).isEmpty(); }

    QString identifier() const { return text("CFBundleIdentifier"); }
    QString version() const { return text("CFBundleVersion"); }
    QString shortVersion(const QString& fallback = QString()) const {
        return text("CFBundleShortVersionString", fallback);
    }
    QString executable() const { return text("CFBundleExecutable"); }

private:
    explicit BundleInfo(std::map<std::string, std::string> entries)
        : m_entries(std::move(entries)) {}

    std::map<std::string, std::string> m_entries;
};
