#include "PlistBounds.h"

#include "Platform/posix/BinaryPlistLayout.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The binary format: objects that refer to each other by number, so one object may be shared by
// many containers and a container may (wrongly) hold itself.
class BinaryPlist {
public:
    explicit BinaryPlist(const BinaryPlistLayout& layout) : m_layout(layout) {}

    bool acceptable() {
        m_state.assign(m_layout.objectCount(), unvisited);
        m_values.assign(m_layout.objectCount(), 0);
        return walk();
    }

private:
    enum State : char { unvisited, walking, walked };
    struct Frame {
        quint64 object;
        quint64 nextChild;
        quint64 childCount;
        quint64 references;
        bool container;
    };

    bool holdsNul(quint64 from, quint64 units, unsigned unitSize) const {
        if (!m_layout.fits(from, units, unitSize))
            return true;
        const std::string_view text = m_layout.bytes().substr(from, units * unitSize);
        for (quint64 unit = 0; unit < units; ++unit) {
            if (text.substr(unit * unitSize, unitSize).find_first_not_of('\0') ==
                std::string_view::npos)
                return true;
        }
        return false;
    }

    // Reads an object's header: its references when it is a container, and whether it is sound
    // (in bounds, and no string with a NUL character).
    bool readHeader(quint64 object, Frame& frame) const {
        const auto offset = m_layout.offsetOf(object);
        const auto header = offset ? m_layout.header(*offset) : std::nullopt;
        if (!header)
            return false;
        const unsigned type = header->kind;
        frame = Frame{object, 0, 0, 0, false};
        if (type == 0x5 || type == 0x6)
            return !holdsNul(header->contents, header->count, type == 0x5 ? 1 : 2);
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        const quint64 referencesPerElement = type == 0xD ? 2 : 1;
        if (!m_layout.fits(header->contents, header->count,
                           referencesPerElement * m_layout.referenceSize()))
            return false;
        frame.childCount = header->count * referencesPerElement;
        frame.references = header->contents;
        frame.container = true;
        return true;
    }

    void addValues(quint64 object, quint64 values) {
        m_values[object] = std::min(m_values[object] + values, PlistBounds::mostValues + 1);
    }

    // Depth-first over the object graph with an explicit stack: a cycle, nesting too deep or
    // too many values after expansion refuses the file. Each object is walked once.
    bool walk() {
        std::vector<Frame> path;
        const quint64 top = m_layout.topObject();
        Frame first{};
        if (!readHeader(top, first))
            return false;
        m_state[top] = walking;
        m_values[top] = 1;
        path.push_back(first);
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.nextChild == frame.childCount) {
                m_state[frame.object] = walked;
                const quint64 values = m_values[frame.object];
                path.pop_back();
                if (!path.empty())
                    addValues(path.back().object, values);
                if (values > PlistBounds::mostValues)
                    return false;
                continue;
            }
            const auto child =
                m_layout.referenceAt(frame.references + frame.nextChild * m_layout.referenceSize());
            ++frame.nextChild;
            if (!child || *child >= m_layout.objectCount() || m_state[*child] == walking)
                return false;
            if (m_state[*child] == walked) {
                addValues(frame.object, m_values[*child]);
                continue;
            }
            Frame next{};
            if (!readHeader(*child, next) ||
                (next.container && int(path.size()) >= PlistBounds::deepestNesting))
                return false;
            m_state[*child] = walking;
            m_values[*child] = 1;
            path.push_back(next);
        }
        return true;
    }

    const BinaryPlistLayout& m_layout;
    std::vector<State> m_state;
    std::vector<quint64> m_values;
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
        return layout && BinaryPlist(*layout).acceptable();
    }
    return acceptableXml(bytes);
}

} // namespace PlistBounds
