// The bundle's city catalogue: whatever the file holds, decoding must not crash, and the search
// text of every city it gives must hold the city's name and identifier.
#include "../support/FuzzInput.h"
#include "Model/CityCatalog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto cities = CityCatalog::decode(FuzzInput::bytes(data, size));
    if (!cities)
        return 0;
    for (const CityEntry& city : *cities) {
        if (!city.lowerSearchText().contains(city.lowerName()) ||
            !city.lowerSearchText().contains(city.lowerIdentifier()))
            std::abort();
    }
    return 0;
}
