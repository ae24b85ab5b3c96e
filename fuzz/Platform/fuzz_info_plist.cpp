#include "Platform/posix/InfoPlist.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Whatever a bundle's Info.plist holds, reading it must not crash, and only the keys asked for
// can come back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> keys = {"CFBundleIdentifier",
                                                  "CFBundleShortVersionString", "CFBundleVersion"};
    const auto values =
        InfoPlist::stringsIn(std::string(reinterpret_cast<const char*>(data), size), keys);
    for (const auto& entry : values) {
        if (entry.first != keys[0] && entry.first != keys[1] && entry.first != keys[2]) {
            std::abort();
        }
    }
    return 0;
}
