#include "../support/FuzzInput.h"
#include "Platform/PlistValue.h"

#include <cstdint>
#include <cstdlib>

// Whatever bytes come in, decoding must not crash, and a decoded value written as a binary
// property list must decode to an equal value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = PlistValue::fromBytes(FuzzInput::bytes(data, size));
    if (!value)
        return 0;
    const auto again = PlistValue::fromBytes(value->toBinary());
    if (!again || !(*again == *value))
        std::abort();
    return 0;
}
