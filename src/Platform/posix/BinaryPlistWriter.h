#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes a binary property list ("bplist00") object by object, for a caller that numbers its
// objects itself: it begins each object in the order of their numbers and refers to others by
// number, so objects can be shared without the writer looking for equal values. The writer keeps
// the offsets and ends with the offset table and the trailer; numbers, counts and offsets take the
// fewest of one, two, four or eight bytes. What it writes is read back by BinaryPlistLayout.
class BinaryPlistWriter {
public:
    // `objectCount` objects will be written (at least one); `expectedSize` reserves room.
    explicit BinaryPlistWriter(std::uint64_t objectCount, std::size_t expectedSize = 0);

    // The next object starts here.
    void beginObject();

    void boolean(bool value);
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
    void bigEndian(std::uint64_t value, unsigned width);

    std::uint64_t m_objectCount;
    unsigned m_referenceSize;
    std::vector<std::uint64_t> m_offsets;
    std::string m_out;
};
