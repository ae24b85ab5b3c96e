#pragma once

#include <cstdint>
#include <string>

// The <item> of one release in an UpdateKit appcast (RSS 2.0 with the UpdateKit namespace, which
// the <rss> element must declare with the prefix "updatekit").
struct AppcastItemWriter {
    std::string title;
    std::string version;
    std::string shortVersion;
    std::string url;
    std::int64_t length = 0;
    std::string signature;
    // Inline HTML release notes, and/or a page with them.
    std::string notesHTML;
    std::string notesLink;
    // An information-only release: no archive, only this page.
    std::string infoLink;

    std::string xml() const;
    // A whole feed around the given items.
    static std::string feed(const std::string& title, const std::string& items);
};
