/*
 * Reads the string values of chosen keys from an XML property list's top-level dictionary, without
 * a general XML parser. Reader keeps one cursor into the document. `read` passes the byte order
 * mark and leading markup, then accepts an optional plist wrapper around one dict. `readEntries`
 * pairs each key with its value, taking strings through `text` and passing over other values with
 * `skipValue`. Any malformed construct empties the whole result, and `withinBounds` is a separate
 * pre-scan that limits depth and element count.
 */
#include "Platform/posix/XMLPropertyList.h"

#include "Platform/posix/CodePoint.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace XMLPropertyList {

namespace {

using Strings = std::map<std::string, std::string>;

// `name` views the document itself; tag() refuses a tag that is both closing and empty.
struct Tag {
    std::string_view name;
    bool closing = false;
    bool empty = false;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Element names allowed as a value; any other name inside a value makes skipValue fail.
bool isValueName(std::string_view name) {
    static constexpr std::string_view names[] = {"string", "integer", "real",  "true", "false",
                                                 "date",   "data",    "array", "dict"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isContainer(std::string_view name) {
    return name == "array" || name == "dict";
}

bool isWanted(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The value of a character reference such as "#233" or "#xE9" (without '&' and ';').
std::optional<char32_t> numericReference(std::string_view name) {
    if (!name.starts_with('#')) {
        return std::nullopt;
    }
    name.remove_prefix(1);
    // Example: "#xE9" drops '#' and 'x' and parses E9 in base 16 as 233. An empty rest such as
    // "#x" is refused, and a number too large for 32 bits fails in from_chars.
    int base = 10;
    if (name.starts_with('x')) {
        base = 16;
        name.remove_prefix(1);
    }
    std::uint32_t value = 0;
    const auto end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, value, base);
    // NUL cannot stand in an XML document, not even by reference.
    if (name.empty() || error != std::errc() || stop != end || value == 0 ||
        !CodePoint::isScalar(value)) {
        return std::nullopt;
    }
    return value;
}

// A cursor over the document that understands just enough XML for a property list: markup to
// pass over, tags, and text with references and CDATA sections.
class Reader {
public:
    explicit Reader(std::string_view document) : in_(document) {}

    std::optional<Strings> read(const std::vector<std::string>& keys) {
        if (startsWith("\xEF\xBB\xBF")) {
            at_ += 3;
        }
        if (!skipMarkup()) {
            return std::nullopt;
        }
        auto top = tag();
        // Only an opening <plist> with content counts as a wrapper: the dict must then follow it
        // and </plist> must close it. A bare <dict> at the top is accepted too.
        const bool wrapped = top && top->name == "plist" && !top->closing && !top->empty;
        if (wrapped && skipMarkup()) {
            top = tag();
        }
        Strings found;
        // An empty <dict/> gives an empty map; whatever follows the dict, or the </plist>, is not
        // examined.
        if (!top || top->closing || top->name != "dict" ||
            (!top->empty && !readEntries(keys, found)) || (wrapped && !closes("plist"))) {
            return std::nullopt;
        }
        return found;
    }

private:
    bool startsWith(std::string_view prefix) const { return in_.substr(at_).starts_with(prefix); }

    bool skipPast(std::string_view end) {
        const auto found = in_.find(end, at_);
        // When the end marker is not found the cursor moves to the end, so later reads find
        // nothing.
        at_ = found == std::string_view::npos ? in_.size() : found + end.size();
        return found != std::string_view::npos;
    }

    // Passes over white space, comments, processing instructions and the document type; false
    // when one of them is not closed.
    bool skipMarkup() {
        for (;;) {
            while (at_ < in_.size() && isSpace(in_[at_])) {
                ++at_;
            }
            if (startsWith("<?")) {
                if (!skipPast("?>")) {
                    return false;
                }
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return false;
                }
            } else if (startsWith("<!DOCTYPE")) {
                if (!skipDocumentType()) {
                    return false;
                }
            } else {
                return true;
            }
        }
    }

    bool skipDocumentType() {
        // An internal subset in brackets holds '>' of its own.
        int depth = 0;
        for (; at_ < in_.size(); ++at_) {
            const char c = in_[at_];
            // Example: in <!DOCTYPE x [<!ENTITY a "b">]> the inner '>' comes at depth 1 and is
            // passed over; the final one at depth 0 ends the type.
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            if (c == '>' && depth <= 0) {
                ++at_;
                return true;
            }
        }
        return false;
    }

    std::optional<Tag> tag() {
        if (!startsWith("<")) {
            return std::nullopt;
        }
        Tag tag;
        tag.closing = in_.substr(++at_).starts_with('/');
        at_ += tag.closing ? 1 : 0;
        const auto nameStart = at_;
        while (at_ < in_.size() && !isSpace(in_[at_]) && in_[at_] != '/' && in_[at_] != '>') {
            ++at_;
        }
        tag.name = in_.substr(nameStart, at_ - nameStart);
        // Attributes (the plist element's version) are passed over; a quoted value may hold '>'.
        char quote = 0;
        for (; at_ < in_.size(); ++at_) {
            const char c = in_[at_];
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // The byte before '>' tells whether the element is empty, as in "<a/>". A closing
                // tag cannot also be empty, and a tag without a name is refused.
                tag.empty = in_[at_ - 1] == '/';
                ++at_;
                if (tag.name.empty() || (tag.closing && tag.empty)) {
                    return std::nullopt;
                }
                return tag;
            }
        }
        return std::nullopt;
    }

    bool closes(std::string_view name) {
        // Comments or white space may come before the closing tag.
        const auto closing = skipMarkup() ? tag() : std::nullopt;
        return closing && closing->closing && closing->name == name;
    }

    // The text of the element `name`, up to and including its closing tag.
    std::optional<std::string> text(std::string_view name) {
        std::string content;
        while (at_ < in_.size()) {
            // Copies plain text up to the next '&' or '<'; npos is clamped to the end of the
            // document.
            const auto special = std::min(in_.find_first_of("&<", at_), in_.size());
            content.append(in_.substr(at_, special - at_));
            at_ = special;
            if (at_ == in_.size()) {
                break;
            }
            if (in_[at_] == '&') {
                if (!reference(content)) {
                    return std::nullopt;
                }
            } else if (startsWith("<![CDATA[")) {
                const auto start = at_ + 9;
                if (!skipPast("]]>")) {
                    return std::nullopt;
                }
                // CDATA content is copied as it stands: `start` is just past "<![CDATA[" and at_ -
                // 3 is where "]]>" began.
                content.append(in_.substr(start, at_ - 3 - start));
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return std::nullopt;
                }
            } else {
                // Any other '<' must be this element's own closing tag; a nested element fails.
                return closes(name) ? std::optional(std::move(content)) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Appends the character of the reference at the cursor ('&' up to ';').
    bool reference(std::string& content) {
        // The longest one is "&#x10FFFF;"; a longer run is not a reference.
        const auto end = in_.find(';', at_);
        // In "&#x10FFFF;" the ';' is 9 bytes past the '&', within the limit of 10; a stray '&' far
        // from any ';' fails here instead of swallowing text.
        if (end == std::string_view::npos || end - at_ > 10) {
            return false;
        }
        const auto name = in_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        static constexpr std::pair<std::string_view, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, character] : named) {
            if (name == entity) {
                content.push_back(character);
                return true;
            }
        }
        // A name not in the table above must be a numeric reference; its code point is appended as
        // UTF-8.
        const auto value = numericReference(name);
        if (value) {
            CodePoint::appendUTF8(content, *value);
        }
        return value.has_value();
    }

    // Passes over the value that `current` opens, a container with all it holds.
    bool skipValue(Tag current) {
        // `open` holds the containers entered so far, so each closing tag must match the innermost
        // one.
        std::vector<std::string_view> open;
        for (;;) {
            if (current.closing) {
                if (open.empty() || open.back() != current.name) {
                    return false;
                }
                open.pop_back();
            } else if (!isValueName(current.name) && current.name != "key") {
                return false;
            } else if (!current.empty && isContainer(current.name)) {
                open.push_back(current.name);
            } else if (!current.empty && !text(current.name)) {
                return false;
            }
            // Returns once the starting value and everything it opened are closed; a value that is
            // not a container returns on the first pass.
            if (open.empty()) {
                return true;
            }
            const auto next = skipMarkup() ? tag() : std::nullopt;
            if (!next) {
                return false;
            }
            current = *next;
        }
    }

    // The entries of the top-level dictionary, up to and including its closing tag.
    bool readEntries(const std::vector<std::string>& keys, Strings& found) {
        for (;;) {
            const auto key = skipMarkup() ? tag() : std::nullopt;
            if (!key || key->closing) {
                // A closing tag ends the dictionary only when it is </dict>; end of input or any
                // other closing tag fails.
                return key && key->name == "dict";
            }
            // An empty <key/> stands for the empty key. A tag other than key in a key's place
            // leaves no name, and the step below fails.
            const auto name = key->name != "key" ? std::nullopt
                              : key->empty       ? std::string()
                                                 : text("key");
            const auto value = name && skipMarkup() ? tag() : std::nullopt;
            // A key must be followed by a value, not by another key or a closing tag.
            if (!value || value->closing || value->name == "key") {
                return false;
            }
            if (value->name != "string") {
                if (!skipValue(*value)) {
                    return false;
                }
                // A later non-string value under the same key drops a string found earlier, so the
                // last entry decides.
                found.erase(*name);
                continue;
            }
            auto content = value->empty ? std::string() : text("string");
            if (!content) {
                return false;
            }
            // Strings under unwanted keys are still read in full to keep the cursor in step; for a
            // repeated key the last string wins.
            if (isWanted(keys, *name)) {
                found[*name] = std::move(*content);
            }
        }
    }

    // `in_` views the caller's document, which must outlive the Reader; `at_` is the one cursor
    // that every method advances.
    std::string_view in_;
    std::size_t at_ = 0;
};

} // namespace

// A rough scan, separate from Reader. Every '<' not followed by '/' counts as an element,
// including those in comments or CDATA, and depth is tracked only for tags whose name starts with
// array or dict. Any NUL fails at once.
bool withinBounds(std::string_view document, int deepestNesting, std::uint64_t mostElements) {
    if (document.find('\0') != std::string_view::npos) {
        return false;
    }
    const auto nameIs = [document](std::size_t at, std::string_view word) {
        return document.substr(std::min(at, document.size())).starts_with(word);
    };
    int depth = 0;
    std::uint64_t elements = 0;
    for (auto at = document.find('<'); at != std::string_view::npos;
         at = document.find('<', at + 1)) {
        const bool closing = nameIs(at + 1, "/");
        const std::size_t name = at + (closing ? 2 : 1);
        if (!closing && ++elements > mostElements) {
            return false;
        }
        // Example: "<dict>" raises the depth, "</dict>" lowers it, and "<dict/>" counts as an
        // element but not as a level.
        if (!nameIs(name, "array") && !nameIs(name, "dict")) {
            continue;
        }
        const auto end = document.find('>', at);
        const bool empty = end != std::string_view::npos && document[end - 1] == '/';
        if (closing) {
            --depth;
        } else if (!empty && ++depth > deepestNesting) {
            return false;
        }
    }
    return true;
}

std::map<std::string, std::string> topLevelStrings(std::string_view document,
                                                   const std::vector<std::string>& keys) {
    // A failed read gives an empty map rather than no value.
    return Reader(document).read(keys).value_or(Strings());
}

} // namespace XMLPropertyList
