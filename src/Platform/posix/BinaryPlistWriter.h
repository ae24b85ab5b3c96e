#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes a binary property list ("bplist00") object by object, for a caller that numbers its
// objects itself: it begins each object in the order of their numbers and refers to others by
// number, so objects can be shared without the writer looking for equal values. The writer keeps
// the offsets and ends with the offset table and the trailer. Integers and counts take the fewest
// of one, two, four or eight bytes; a real takes four when a float holds it exactly. What it
// writes is read back by BinaryPlistLayout.
class BinaryPlistWriter {
public:
    // How wide references and offsets are. The saved-city list and the settings file have always
    // been written with different (equally valid) choices, and their bytes do not change.
    enum class Widths {
        // The fewest of one, two, four or eight bytes that hold the largest object number and
        // the largest offset.
        powersOfTwo,
        // The fewest of one, two, three, four or eight bytes that hold the number of objects and
        // the largest offset.
        fewestBytes,
    };

    // `objectCount` objects will be written (at least one); `expectedSize` reserves room.
    BinaryPlistWriter(std::uint64_t objectCount, Widths widths, std::size_t expectedSize = 0);

    // The next object starts here.
    void beginObject();

    void boolean(bool value);
    // Eight bytes hold a negative value, as its two's complement.
    void integer(std::int64_t value);
    void real(double value);
    // Seconds from the reference date, 2001-01-01 00:00:00 UTC.
    void date(double seconds);
    void data(std::string_view bytes);
    // An ASCII string of `text`, which holds no byte above 0x7F.
    void asciiString(std::string_view text);
    // An ASCII string when every unit of `text` is ASCII, else a UTF-16 string.
    void string(std::u16string_view text);
    // The markers of containers; their `count` references follow (a dictionary's keys, then its
    // values).
    void arrayMarker(std::uint64_t count);
    void dictionaryMarker(std::uint64_t count);
    void reference(std::uint64_t object);

    // The whole list, once every object was written, with `topObject` at its top.
    std::string finish(std::uint64_t topObject);

private:
    void marker(unsigned kind, std::uint64_t count);
    void number(unsigned kind, std::uint64_t value, unsigned width);
    void bigEndian(std::uint64_t value, unsigned width);

    Widths m_widths;
    std::uint64_t m_objectCount;
    unsigned m_referenceSize;
    std::vector<std::uint64_t> m_offsets;
    std::string m_out;
};
