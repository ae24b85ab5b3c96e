/*
 * Tests the typed readers of BinaryPlistObjects. Each case wraps one object in a minimal list and
 * runs every reader on it, so the case also checks that the readers for other kinds give nothing.
 * holding builds the list, read runs all five readers, and Read gathers their results into one
 * value that the case compares.
 */
#include "Platform/posix/BinaryPlistObjects.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

// A list of the one object `object` (at offset 8), its offset and the trailer.
std::string holding(const std::string& object) {
    // Six zero bytes, then offset and reference widths of 1, then object count 1, top object 0 and
    // the table offset 8 + object size, each eight bytes big-endian.
    std::string trailer(6, '\0');
    trailer += "\x01\x01"s;
    for (const std::uint64_t field : {std::uint64_t(1), std::uint64_t(0), 8 + object.size()}) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            trailer.push_back(char(field >> shift));
        }
    }
    // The single offset byte 0x08 points at the object right after the header.
    return "bplist00" + object + "\x08" + trailer;
}

// What each reader makes of the one object of `bytes`.
struct Read {
    std::optional<bool> boolean = std::nullopt;
    std::optional<std::int64_t> integer = std::nullopt;
    std::optional<double> real = std::nullopt;
    std::optional<double> date = std::nullopt;
    std::optional<std::string> bytes = std::nullopt;
    bool operator==(const Read&) const = default;
};

Read read(const std::string& bytes) {
    const auto layout = BinaryPlistLayout::parse(bytes);
    const auto header = layout ? layout->header(8) : std::nullopt;
    // A list that does not parse fails the case outright, even where the expected Read is also
    // empty.
    if (!header) {
        ADD_FAILURE() << "no object";
        return {};
    }
    const BinaryPlistObjects objects(*layout);
    // Copied into a std::string below, so Read holds its own bytes.
    const auto text = objects.bytes(*header);
    return {objects.boolean(*header), objects.integer(*header), objects.real(*header),
            objects.date(*header), text ? std::optional(std::string(*text)) : std::nullopt};
}

// Each kind is read by its own reader only, at the widths the format has, and never past the
// objects.
TEST(BinaryPlistObjects, EachKindIsReadAtItsWidthsOnly) {
    // "integer past the objects" has an eight-byte integer marker with one byte behind it, so it
    // reads as nothing. UTF-16 strings come back as raw bytes, two per unit, and a count-1 string
    // with one byte is rejected.
    const struct {
        const char* name;
        std::string object;
        Read read;
    } cases[] = {
        {"false", "\x08"s, {.boolean = false}},
        {"true", "\x09"s, {.boolean = true}},
        {"null is no Boolean", "\x00"s, {}},
        {"one-byte integer", "\x10\xFF"s, {.integer = 255}},
        {"two-byte integer", "\x11\x01\x00"s, {.integer = 256}},
        {"four-byte integers are unsigned", "\x12\xFF\xFF\xFF\xFF"s, {.integer = 0xFFFFFFFF}},
        {"eight-byte integers are signed",
         "\x13" + std::string(7, '\xFF') + "\xF9",
         {.integer = -7}},
        {"sixteen-byte integer", "\x14" + std::string(16, '\x01'), {}},
        {"integer past the objects", "\x13\x01"s, {}},
        {"four-byte real", "\x22\x3E\x80\x00\x00"s, {.real = 0.25}},
        {"eight-byte real", "\x23\x3F\xD0\x00\x00\x00\x00\x00\x00"s, {.real = 0.25}},
        {"two-byte real", "\x21\x3E\x80"s, {}},
        {"date", "\x33\x41\xC8\x69\x5A\x60\xA0\x00\x00"s, {.date = 819'115'201.25}},
        {"date of four bytes", "\x32\x3E\x80\x00\x00"s, {}},
        {"data", "\x42\x00\x01"s, {.bytes = "\x00\x01"s}},
        {"ASCII string",
         "\x53"
         "abc"s,
         {.bytes = "abc"}},
        {"UTF-16 string, two bytes a unit", "\x61\x00\xFC"s, {.bytes = "\x00\xFC"s}},
        {"counted length", "\x5F\x10\x02xy"s, {.bytes = "xy"}},
        {"string past the objects",
         "\x55"
         "abc"s,
         {}},
        {"UTF-16 string cut in a unit", "\x61\x00"s, {}},
        {"array", "\xA0"s, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(read(holding(test.object)), test.read);
    }
}

} // namespace
