#include "../support/FuzzInput.h"
#include "Platform/PlistValue.h"

#include <cstdint>
#include <cstdlib>
#include <plist/plist.h>
#include <set>

namespace {

// The library's own binary writing of `bytes`, as it reads them.
QByteArray rewrittenByTheLibrary(const QByteArray& bytes) {
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    char* written = nullptr;
    uint32_t length = 0;
    if (root)
        plist_to_bin(root, &written, &length);
    const QByteArray result(written, qsizetype(length));
    plist_to_bin_free(written);
    plist_free(root);
    return result;
}

// Whether `value` holds two equal data values. The library shares such values only when their
// nodes' addresses happen to fall into one bucket of its table, so its bytes for them vary from
// run to run; the writer never shares data, as the library almost always did not.
bool holdsEqualData(const PlistValue& value, std::set<QByteArray>& seen) {
    if (value.isData())
        return !seen.insert(value.toData()).second;
    for (const PlistValue& item : value.toArray())
        if (holdsEqualData(item, seen))
            return true;
    for (const auto& [key, item] : value.toDictionary())
        if (holdsEqualData(item, seen))
            return true;
    return false;
}

} // namespace

// Whatever bytes come in, decoding must not crash, and a decoded value written as a binary
// property list must decode to an equal value. The bytes written are those the library writes
// again after reading them: objects shared, ordered and sized as the settings file always had
// them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = PlistValue::fromBytes(FuzzInput::bytes(data, size));
    if (!value)
        return 0;
    const QByteArray bytes = value->toBinary();
    const auto again = PlistValue::fromBytes(bytes);
    if (!again || !(*again == *value))
        std::abort();
    std::set<QByteArray> seenData;
    if (!holdsEqualData(*value, seenData) && rewrittenByTheLibrary(bytes) != bytes)
        std::abort();
    return 0;
}
