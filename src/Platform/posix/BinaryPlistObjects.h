#pragma once

#include "Platform/posix/BinaryPlistLayout.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Reads the value of one object of a binary property list that is no container, given its
// marker: the one place that knows how each kind lays out its value. Every answer is checked
// against the objects; an object whose marker does not fit its kind (an integer of 16 bytes, a
// simple object other than false and true, a text running past the objects) gives none. It holds
// a reference to the layout.
class BinaryPlistObjects {
public:
    using ObjectHeader = BinaryPlistLayout::ObjectHeader;

    explicit BinaryPlistObjects(const BinaryPlistLayout& layout) : m_layout(layout) {}

    // A simple object: false or true.
    std::optional<bool> boolean(const ObjectHeader& header) const;
    // An integer of one, two, four or eight bytes; eight bytes are signed, shorter ones not.
    std::optional<std::int64_t> integer(const ObjectHeader& header) const;
    // A real of four or eight bytes.
    std::optional<double> real(const ObjectHeader& header) const;
    // A date: seconds from the reference date, 2001-01-01 00:00:00 UTC.
    std::optional<double> date(const ObjectHeader& header) const;
    // The bytes of a data object, of an ASCII string, or the big-endian UTF-16 units of a UTF-16
    // string (two bytes each).
    std::optional<std::string_view> bytes(const ObjectHeader& header) const;

    // Seconds from 1970-01-01 to the reference date.
    static constexpr std::int64_t referenceDateOffset = 978'307'200;

private:
    const BinaryPlistLayout& m_layout;
};
