#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The container of a binary property list ("bplist00"): a header, the objects, a table of their
// offsets and a 32-byte trailer that gives the widths of offsets and references, the number of
// objects, the top one and where the table starts. This class knows only that layout and no kind
// of value beyond its marker; its readers decide what each kind means. Every position it hands
// out and every read it makes is checked against the data, without overflow, so damaged or
// hostile bytes give no answer rather than a read outside them. It holds a view of the bytes,
// which must outlive it. Plain C++, so the statically linked helpers can use it.
class BinaryPlistLayout {
public:
    // An object's marker: its kind (the high four bits) and how many elements it holds.
    struct ObjectHeader {
        unsigned kind;
        // For data, strings, arrays, sets and dictionaries: the low four bits, or when they are
        // all set the integer object that follows. For other kinds: the low four bits.
        std::uint64_t count;
        // Where the elements (or the value) start. Whether they all lie among the objects is for
        // the reader to ask with fits(), as only it knows how wide an element of its kind is.
        std::uint64_t contents;
    };

    // The layout of `bytes`, when they start with the header and end in a trailer that agrees
    // with their size: widths of one to eight bytes, an offset table that lies after the header
    // and before the trailer and holds every object's offset, and a top object among them.
    static std::optional<BinaryPlistLayout> parse(std::string_view bytes);
    // A layout outliving a temporary string would read freed memory.
    static std::optional<BinaryPlistLayout> parse(std::string&&) = delete;

    std::string_view bytes() const { return bytes_; }
    unsigned offsetSize() const { return offsetSize_; }
    unsigned referenceSize() const { return referenceSize_; }
    std::uint64_t objectCount() const { return objectCount_; }
    std::uint64_t topObject() const { return topObject_; }
    // Where the objects end: the start of the offset table.
    std::uint64_t objectsEnd() const { return table_; }

    // Whether `count` units of `unitSize` bytes from `at` lie among the objects.
    bool fits(std::uint64_t at, std::uint64_t count, std::uint64_t unitSize = 1) const;

    // The big-endian unsigned number of `width` (0 to 8) bytes at `at`, when they lie among the
    // objects.
    std::optional<std::uint64_t> number(std::uint64_t at, unsigned width) const;

    // Where object `object` starts, when it is one of the objects and its offset points among
    // them.
    std::optional<std::uint64_t> offsetOf(std::uint64_t object) const;

    // The object number that the reference at `at` holds, when the reference lies among the
    // objects. The number itself is not checked: offsetOf() does that.
    std::optional<std::uint64_t> referenceAt(std::uint64_t at) const {
        return number(at, referenceSize_);
    }

    // The marker of the object at `at` with its element count read, when it lies among the
    // objects.
    std::optional<ObjectHeader> header(std::uint64_t at) const;

    static constexpr std::string_view magic = "bplist00";

private:
    static constexpr std::size_t trailerSize = 32;

    explicit BinaryPlistLayout(std::string_view bytes) : bytes_(bytes) {}

    bool readTrailer();
    std::uint64_t bigEndian(std::uint64_t at, unsigned width) const;

    std::string_view bytes_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t table_ = 0;
};
