/*
 * Builds appcast XML as plain text. Each item is assembled from the writer's fields with their
 * values escaped. feed wraps already-built item strings in the XML declaration, the rss element
 * and the channel.
 */
#include "AppcastItemWriter.h"

namespace {

// Apostrophes are kept as they are; every attribute written in this file is quoted with double
// quotes.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string element(const std::string& name, const std::string& text) {
    // An empty value drops the whole element, so an unset field leaves no empty tag.
    return text.empty() ? std::string()
                        : "    <" + name + ">" + escaped(text) + "</" + name + ">\n";
}

} // namespace

std::string AppcastItemWriter::xml() const {
    std::string item = "  <item>\n";
    // E.g. with no title, version "42" and short version "1.2" give "Version 1.2"; without a short
    // version the title is "Version 42".
    item += element("title", title.empty()
                                 ? "Version " + (shortVersion.empty() ? version : shortVersion)
                                 : title);
    item += element("updatekit:version", version);
    item += element("updatekit:shortVersionString", shortVersion);
    if (!notesHTML.empty())
        item += "    <description>" + escaped(notesHTML) + "</description>\n";
    item += element("updatekit:releaseNotesLink", notesLink);
    // An info link makes the item informational and leaves out the enclosure, so url, length and
    // signature are not written.
    if (!infoLink.empty()) {
        item += "    <updatekit:informationalUpdate/>\n";
        item += element("link", infoLink);
    } else {
        item += "    <enclosure url=\"" + escaped(url) + "\" length=\"" + std::to_string(length) +
                "\" type=\"application/octet-stream\" updatekit:edSignature=\"" +
                escaped(signature) + "\"/>\n";
    }
    return item + "  </item>\n";
}

std::string AppcastItemWriter::feed(const std::string& title, const std::string& items) {
    // items go in verbatim, so they must already be XML such as xml() produces; only the title is
    // escaped.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rss version=\"2.0\" xmlns:updatekit=\"urn:updatekit:appcast\">\n"
           "<channel>\n"
           "  <title>" +
           escaped(title) + "</title>\n" + items + "</channel>\n</rss>\n";
}
