/*
 * Finds the text values of chosen keys in a bundle's Info.plist. `strings` reads the file with a
 * size limit and hands the bytes to `stringsIn`, which refuses oversized input and then picks the
 * binary or XML parser by how the bytes look.
 */
#include "Platform/posix/InfoPlist.h"

#include "Platform/posix/BinaryPropertyList.h"
#include "Platform/posix/BoundedRead.h"
#include "Platform/posix/XMLPropertyList.h"

namespace InfoPlist {

std::map<std::string, std::string> stringsIn(const std::string& bytes,
                                             const std::vector<std::string>& keys) {
    if (bytes.size() > largestFile) {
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
        Posix::readRegularFile(bundlePath + "/Contents/Info.plist", largestFile, unread);
    // When the read gives no bytes, the result is an empty map and the error in `unread` is
    // dropped.
    return bytes ? stringsIn(*bytes, keys) : std::map<std::string, std::string>();
}

} // namespace InfoPlist
