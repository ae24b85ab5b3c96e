#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Whatever a channel file holds, decoding it as a `Record` must not crash, and a decoded record
// written again must decode to the same record.
template <typename Record> int fuzzRecordRoundTrip(const std::uint8_t* data, std::size_t size) {
    const auto record = Record::decode(std::string(reinterpret_cast<const char*>(data), size));
    if (!record)
        return 0;
    const std::string encoded = record->encode();
    if (encoded.empty() || Record::decode(encoded) != record)
        std::abort();
    return 0;
}
