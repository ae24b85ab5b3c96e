#include "Platform/posix/InfoPlist.h"

#include "Platform/posix/BinaryPropertyList.h"
#include "Platform/posix/BoundedRead.h"
#include "Platform/posix/XMLPropertyList.h"

namespace InfoPlist {

namespace {

// Info.plist files are a few kilobytes; anything far larger is not one.
constexpr std::size_t maxBytes = 1024 * 1024;

} // namespace

std::map<std::string, std::string> stringsIn(const std::string& bytes,
                                             const std::vector<std::string>& keys) {
    if (bytes.size() > maxBytes) {
        return {};
    }
    return BinaryPropertyList::looksBinary(bytes) ? BinaryPropertyList::topLevelStrings(bytes, keys)
                                                  : XMLPropertyList::topLevelStrings(bytes, keys);
}

std::map<std::string, std::string> strings(const std::string& bundlePath,
                                           const std::vector<std::string>& keys) {
    if (bundlePath.empty()) {
        return {};
    }
    std::error_code unread;
    const auto bytes =
        Posix::readRegularFile(bundlePath + "/Contents/Info.plist", maxBytes, unread);
    return bytes ? stringsIn(*bytes, keys) : std::map<std::string, std::string>();
}

} // namespace InfoPlist
