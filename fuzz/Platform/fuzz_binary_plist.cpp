#include "../support/FuzzInput.h"
#include "Platform/BinaryPlistReader.h"

#include <cstdint>

// Whatever the bytes, reading them ends without a crash, a hang or an unbounded allocation, and
// whatever is read can be written out again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const std::optional<PlistValue> value =
            BinaryPlistReader::read(FuzzInput::bytes(data, size)))
        (void)value->toBinary();
    return 0;
}
