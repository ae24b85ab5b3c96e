/*
 * Assembles a binary property list from objects added one at a time. add() returns each object's
 * index, which later containers use as a reference to it. bytes() writes the header, then the
 * objects in order, then an offset table and a trailer that names the top object.
 * nestedBinaryArrays builds arrays that each hold the one added before.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <vector>

// A binary property list assembled object by object (references and offsets four bytes wide),
// so that shapes no writer makes can be tried. Strings and containers it makes are short ones.
class BinaryPlistBuilder {
public:
    int add(QByteArray object) {
        m_objects.push_back(std::move(object));
        return int(m_objects.size()) - 1;
    }
    static QByteArray container(char marker, const std::vector<int>& references) {
        // The low nibble 0x0F says the count follows as its own integer object; 0x12 marks that
        // integer as four bytes wide (2 to the power 2).
        QByteArray object(1, char(marker | 0x0F));
        object += char(0x12);
        // A dictionary lists its key references before its value references, so its count is
        // pairs: {key, value} gives 1.
        object += bigEndian(quint32(references.size() / (marker == char(0xD0) ? 2 : 1)));
        for (int reference : references)
            object += bigEndian(quint32(reference));
        return object;
    }
    static QByteArray array(const std::vector<int>& items) { return container(char(0xA0), items); }
    static QByteArray dictionary(int key, int value) { return container(char(0xD0), {key, value}); }
    static QByteArray ascii(const QByteArray& text) {
        // The length sits in the marker's low nibble, so this holds only for texts shorter than 15
        // bytes.
        return QByteArray(1, char(0x50 | text.size())) + text;
    }
    static QByteArray utf16(const QString& text) {
        QByteArray object(1, char(0x60 | text.size()));
        for (QChar unit : text) {
            // Each UTF-16 code unit goes high byte first, and the marker counts units, not bytes.
            object += char(unit.unicode() >> 8);
            object += char(unit.unicode() & 0xFF);
        }
        return object;
    }
    QByteArray bytes(int top) const {
        QByteArray out("bplist00");
        std::vector<quint32> offsets;
        for (const QByteArray& object : m_objects) {
            offsets.push_back(quint32(out.size()));
            out += object;
        }
        const quint64 table = quint64(out.size());
        for (quint32 offset : offsets)
            out += bigEndian(offset);
        // Trailer: six unused bytes, then the offset width and the reference width, both four.
        out += QByteArray(6, '\0') + char(4) + char(4);
        // Then the object count, the top object's reference and where the offset table starts,
        // eight bytes each.
        out += bigEndian(quint64(m_objects.size())) + bigEndian(quint64(top)) + bigEndian(table);
        return out;
    }

private:
    template <typename T> static QByteArray bigEndian(T value) {
        QByteArray out(sizeof(T), '\0');
        qToBigEndian(value, out.data());
        return out;
    }
    std::vector<QByteArray> m_objects;
};

// Arrays nested `depth` deep around an empty one.
inline QByteArray nestedBinaryArrays(int depth) {
    BinaryPlistBuilder objects;
    int inner = objects.add(BinaryPlistBuilder::array({}));
    // Depth 3 gives object 0 (empty), object 1 holding 0 and object 2 holding 1, with 2 on top; a
    // depth of 1 or less gives only the empty array.
    for (int level = 1; level < depth; ++level)
        inner = objects.add(BinaryPlistBuilder::array({inner}));
    return objects.bytes(inner);
}
