#pragma once

// The kinds of object in a binary property list ("bplist00"): the high four bits of an object's
// marker. What the low four bits hold depends on the kind: a value (simple objects), the
// power of two of the width in bytes (integers, reals, dates) or how many elements follow
// (countsElements()); for the last, `countFollows` says the count is the integer object after the
// marker instead.
namespace BinaryPlistKind {

inline constexpr unsigned simple = 0x0;
inline constexpr unsigned integer = 0x1;
inline constexpr unsigned real = 0x2;
inline constexpr unsigned date = 0x3;
inline constexpr unsigned data = 0x4;
inline constexpr unsigned asciiString = 0x5;
inline constexpr unsigned utf16String = 0x6;
inline constexpr unsigned uid = 0x8;
inline constexpr unsigned array = 0xA;
inline constexpr unsigned orderedSet = 0xB;
inline constexpr unsigned set = 0xC;
inline constexpr unsigned dictionary = 0xD;

// The low bits of the simple objects false and true.
inline constexpr unsigned falseValue = 0x8;
inline constexpr unsigned trueValue = 0x9;
// The low bits of a marker whose count is too large for them.
inline constexpr unsigned countFollows = 0xF;
// Dates are eight-byte reals: 2^3 bytes.
inline constexpr unsigned dateWidthExponent = 0x3;

// The marker byte of `kind` with `low` in its low bits.
constexpr unsigned char marker(unsigned kind, unsigned low) {
    return static_cast<unsigned char>(kind << 4 | low);
}

// Whether the low bits of `kind` count elements (data, strings, arrays, sets, dictionaries).
constexpr bool countsElements(unsigned kind) {
    return kind == data || kind == asciiString || kind == utf16String || kind == array ||
           kind == orderedSet || kind == set || kind == dictionary;
}

// Whether objects of `kind` are containers a reader follows into: arrays, sets and dictionaries
// (a dictionary's references are its keys, then its values). Ordered sets are left to the reader
// like any object it does not know.
constexpr bool isContainer(unsigned kind) {
    return kind == array || kind == set || kind == dictionary;
}

} // namespace BinaryPlistKind
