#include "Platform/BinaryPlistReader.h"

#include <cstdint>
#include <cstdlib>

// Whatever the bytes, reading them must end without a crash, and a value read, once written out,
// must read back to the very same bytes when written again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<PlistValue> value = BinaryPlistReader::read(bytes);
    if (!value)
        return 0;
    const QByteArray written = value->toBinary();
    if (written.isEmpty())
        return 0;
    const std::optional<PlistValue> again = BinaryPlistReader::read(written);
    if (!again || again->toBinary() != written)
        std::abort();
    return 0;
}
