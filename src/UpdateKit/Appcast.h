#pragma once

#include "AppcastItem.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace UpdateKit {

// An RSS 2.0 feed of updates. Each <item> gives, in the UpdateKit namespace
// (Appcast::xmlNamespace), <version> (required), <shortVersionString>, <informationalUpdate/> with
// the item's <link>, <releaseNotesLink>, and an <enclosure url length edSignature>; its
// <description> holds the release notes as HTML. Items that cannot be used (no version, an
// installable item without a complete enclosure) are left out; so is an item with a text over its
// bound below, told in the log (one line per feed, with how many were left out so). A feed that
// is not such an RSS document is an error.
class Appcast {
public:
    static constexpr const char* xmlNamespace = "urn:updatekit:appcast";
    // Larger feeds are refused before they are read.
    static constexpr qsizetype maximumSize = 4 * 1024 * 1024;
    // What an item may hold, in UTF-8 bytes: the feed is not signed, and its texts are shown.
    // Version texts must also be printable (no control, format or unassigned characters).
    static constexpr qsizetype maximumVersionBytes = 64;
    static constexpr qsizetype maximumTitleBytes = 1024;
    static constexpr qsizetype maximumLinkBytes = 4096;
    static constexpr qsizetype maximumReleaseNotesBytes = 256 * 1024;

    // The items in feed order, or the reason the bytes are not a feed.
    static Appcast parse(const QByteArray& bytes);

    const std::vector<AppcastItem>& items() const { return m_items; }
    const std::optional<QString>& error() const { return m_error; }

    // The item to offer: the highest version above `currentVersion`, leaving out `skippedVersion`.
    std::optional<AppcastItem> bestItem(const QString& currentVersion,
                                        const QString& skippedVersion = {}) const;

private:
    std::vector<AppcastItem> m_items;
    std::optional<QString> m_error;
};

} // namespace UpdateKit
