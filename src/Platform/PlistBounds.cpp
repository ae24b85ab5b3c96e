#include "PlistBounds.h"

#include <optional>
#include <vector>

namespace {

// The binary format: "bplist00", objects, an offset table, and a 32-byte trailer that gives the
// sizes of offsets and references, the number of objects and where the offset table starts.
class BinaryPlist {
public:
    explicit BinaryPlist(const QByteArray& bytes) : m_bytes(bytes) {}

    bool acceptable() {
        if (!readTrailer())
            return false;
        m_state.assign(m_objectCount, unvisited);
        m_values.assign(m_objectCount, 0);
        return walk();
    }

private:
    enum State : char { unvisited, walking, walked };
    struct Frame {
        quint64 object;
        quint64 nextChild;
        quint64 childCount;
        qsizetype references;
        bool container;
    };

    std::optional<quint64> number(qsizetype at, int size) const {
        if (at < 0 || size < 1 || size > 8 || at + size > m_bytes.size())
            return std::nullopt;
        quint64 value = 0;
        for (int index = 0; index < size; ++index)
            value = value << 8 | quint8(m_bytes[at + index]);
        return value;
    }

    bool readTrailer() {
        const qsizetype trailer = m_bytes.size() - 32;
        if (trailer < 8)
            return false;
        m_offsetSize = quint8(m_bytes[trailer + 6]);
        m_referenceSize = quint8(m_bytes[trailer + 7]);
        const auto count = number(trailer + 8, 8);
        const auto top = number(trailer + 16, 8);
        const auto table = number(trailer + 24, 8);
        if (!count || !top || !table || m_offsetSize < 1 || m_offsetSize > 8 ||
            m_referenceSize < 1 || m_referenceSize > 8 || *count == 0 || *top >= *count ||
            *count > quint64(trailer) || *table > quint64(trailer) ||
            *count * m_offsetSize > quint64(trailer) - *table)
            return false;
        m_objectCount = *count;
        m_top = *top;
        m_table = qsizetype(*table);
        return true;
    }

    std::optional<qsizetype> offsetOf(quint64 object) const {
        const auto offset = number(m_table + qsizetype(object) * m_offsetSize, m_offsetSize);
        if (!offset || *offset >= quint64(m_table))
            return std::nullopt;
        return qsizetype(*offset);
    }

    // The count in a marker's low nibble, or the integer object that follows when it is 0xF;
    // `after` is moved past what was read.
    std::optional<quint64> lengthAt(qsizetype marker, qsizetype& after) const {
        const int nibble = quint8(m_bytes[marker]) & 0x0F;
        after = marker + 1;
        if (nibble != 0x0F)
            return nibble;
        if (after >= m_bytes.size() || (quint8(m_bytes[after]) & 0xF0) != 0x10)
            return std::nullopt;
        const int size = 1 << (quint8(m_bytes[after]) & 0x0F);
        const auto length = number(after + 1, size);
        after += 1 + size;
        return length;
    }

    bool holdsNul(qsizetype from, quint64 units, int unitSize) const {
        if (units > quint64(m_bytes.size()) || from + qsizetype(units) * unitSize > m_table)
            return true;
        for (quint64 unit = 0; unit < units; ++unit) {
            bool zero = true;
            for (int byte = 0; byte < unitSize; ++byte)
                zero = zero && m_bytes[from + qsizetype(unit) * unitSize + byte] == '\0';
            if (zero)
                return true;
        }
        return false;
    }

    // Reads an object's header: its references when it is a container, and whether it is sound
    // (in bounds, and no string with a NUL character).
    bool readHeader(quint64 object, Frame& frame) const {
        const auto offset = offsetOf(object);
        if (!offset)
            return false;
        const int type = quint8(m_bytes[*offset]) >> 4;
        qsizetype after = 0;
        frame = Frame{object, 0, 0, 0, false};
        if (type != 0x5 && type != 0x6 && type != 0xA && type != 0xC && type != 0xD)
            return true;
        const auto length = lengthAt(*offset, after);
        if (!length)
            return false;
        if (type == 0x5 || type == 0x6)
            return !holdsNul(after, *length, type == 0x5 ? 1 : 2);
        frame.childCount = type == 0xD ? *length * 2 : *length;
        frame.references = after;
        frame.container = true;
        return frame.childCount <= quint64(m_table) &&
               after + qsizetype(frame.childCount) * m_referenceSize <= m_table;
    }

    void addValues(quint64 object, quint64 values) {
        m_values[object] = std::min(m_values[object] + values, PlistBounds::mostValues + 1);
    }

    // Depth-first over the object graph with an explicit stack: a cycle, nesting too deep or
    // too many values after expansion refuses the file. Each object is walked once.
    bool walk() {
        std::vector<Frame> path;
        Frame first{};
        if (!readHeader(m_top, first))
            return false;
        m_state[m_top] = walking;
        m_values[m_top] = 1;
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
            const auto child = number(
                frame.references + qsizetype(frame.nextChild) * m_referenceSize, m_referenceSize);
            ++frame.nextChild;
            if (!child || *child >= m_objectCount || m_state[*child] == walking)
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

    const QByteArray& m_bytes;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_top = 0;
    qsizetype m_table = 0;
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
    if (bytes.startsWith("bplist00"))
        return BinaryPlist(bytes).acceptable();
    return acceptableXml(bytes);
}

} // namespace PlistBounds
