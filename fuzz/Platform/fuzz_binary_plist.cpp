#include "Platform/BinaryPlistReader.h"

#include <cstdint>

// Whatever the bytes, reading them ends without a crash, a hang or an unbounded allocation, and
// whatever is read can be written out again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<PlistValue> value = BinaryPlistReader::read(bytes))
        (void)value->toBinary();
    return 0;
}
