#include "PlistBounds.h"

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistObjects.h"
#include "Platform/posix/BinaryPlistWalk.h"
#include "Platform/posix/XMLPropertyList.h"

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
    // The XML format has no shared references: every element counts as one value.
    return XMLPropertyList::withinBounds(data, PlistBounds::deepestNesting,
                                         PlistBounds::mostValues);
}

} // namespace PlistBounds
