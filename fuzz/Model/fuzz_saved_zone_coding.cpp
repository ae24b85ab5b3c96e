// The saved list as stored under "quorvel.zones": whatever the bytes hold, decoding must not
// crash, a decoded list must write, and what was written once must read back as itself.
#include "../support/FuzzInput.h"
#include "Model/SavedZone.h"

#include <cstdlib>

namespace {

std::optional<SavedZoneList> rewritten(const SavedZoneList& zones) {
    return SavedZoneCoding::decode(PlistValue::data(SavedZoneCoding::encode(zones)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto zones = SavedZoneCoding::decode(PlistValue::data(FuzzInput::bytes(data, size)));
    if (!zones)
        return 0;
    // The first write may normalise (a text cut at a NUL character); later ones must not.
    const auto written = rewritten(*zones);
    if (!written || rewritten(*written) != written)
        std::abort();
    return 0;
}
