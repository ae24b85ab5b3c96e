#include "PlistBounds.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistObjects.h"
#include "Platform/posix/BinaryPlistWalk.h"

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// The binary format: objects that refer to each other by number, so one object may be shared by
// many containers and a container may (wrongly) hold itself; the walk checks that. On top, no
// string may hold a NUL character. Any other kind is left for the library to judge. A string that
// many containers share is read once, so the check stays in proportion to the bytes.
class NulFreeStrings {
public:
    using Value = std::monostate;

    explicit NulFreeStrings(const BinaryPlistLayout& layout)
        : m_objects(layout), m_checked(layout.objectCount(), false) {}

    std::optional<Value> leaf(quint64 object, const BinaryPlistLayout::ObjectHeader& header) {
        const bool isAscii = header.kind == BinaryPlistKind::asciiString;
        if ((!isAscii && header.kind != BinaryPlistKind::utf16String) || m_checked[object])
            return Value();
        const std::optional<std::string_view> text = m_objects.bytes(header);
        if (!text || holdsNul(*text, isAscii ? 1 : 2))
            return std::nullopt;
        m_checked[object] = true;
        return Value();
    }

    template <typename Elements>
    std::optional<Value> container(const BinaryPlistLayout::ObjectHeader&,
                                   Elements& elements) const {
        for (quint64 index = 0; index < elements.size(); ++index)
            if (!elements.visit(index))
                return std::nullopt;
        return Value();
    }

private:
    static bool holdsNul(std::string_view text, unsigned unitSize) {
        if (unitSize == 1)
            return text.find('\0') != std::string_view::npos;
        for (std::size_t at = 0; at < text.size(); at += 2) {
            if (text[at] == '\0' && text[at + 1] == '\0')
                return true;
        }
        return false;
    }

    BinaryPlistObjects m_objects;
    std::vector<bool> m_checked;
};

bool startsWith(const QByteArray& bytes, qsizetype at, const char* word) {
    return bytes.mid(at, qsizetype(qstrlen(word))) == word;
}

// The XML format has no shared references; nesting is counted from the container tags, and
// every element counts as a value. Text inside comments is counted too, which only errs towards
// refusing.
bool acceptableXml(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return false;
    int depth = 0;
    quint64 elements = 0;
    for (qsizetype at = bytes.indexOf('<'); at >= 0; at = bytes.indexOf('<', at + 1)) {
        const bool closing = startsWith(bytes, at + 1, "/");
        const qsizetype name = at + (closing ? 2 : 1);
        const bool container = startsWith(bytes, name, "array") || startsWith(bytes, name, "dict");
        if (!closing && ++elements > PlistBounds::mostValues)
            return false;
        if (!container)
            continue;
        const qsizetype end = bytes.indexOf('>', at);
        const bool empty = end > 0 && bytes[end - 1] == '/';
        if (closing)
            --depth;
        else if (!empty && ++depth > PlistBounds::deepestNesting)
            return false;
    }
    return true;
}

} // namespace

namespace PlistBounds {

bool acceptable(const QByteArray& bytes) {
    const std::string_view data(bytes.constData(), std::size_t(bytes.size()));
    if (data.starts_with(BinaryPlistLayout::magic)) {
        const auto layout = BinaryPlistLayout::parse(data);
        if (!layout)
            return false;
        NulFreeStrings strings(*layout);
        return BinaryPlistWalk(*layout, {PlistBounds::deepestNesting, PlistBounds::mostValues})
            .walk(strings)
            .has_value();
    }
    return acceptableXml(bytes);
}

} // namespace PlistBounds
