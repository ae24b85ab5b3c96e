// The saved list as stored under "quorvel.zones": whatever the bytes hold, decoding must not
// crash, and a decoded list written again must decode to the same list.
#include "../support/FuzzInput.h"
#include "Model/SavedZone.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto zones = SavedZoneCoding::decode(PlistValue::data(FuzzInput::bytes(data, size)));
    if (!zones)
        return 0;
    if (SavedZoneCoding::decode(PlistValue::data(SavedZoneCoding::encode(*zones))) != zones)
        std::abort();
    return 0;
}
