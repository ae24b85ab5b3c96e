#include "Platform/posix/InfoPlist.h"

#include "Platform/posix/BinaryPropertyList.h"
#include "Platform/posix/BoundedRead.h"
#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/XMLPropertyList.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace InfoPlist {

namespace {

// Info.plist files are a few kilobytes; anything far larger is not one.
constexpr off_t maxBytes = 1024 * 1024;

std::optional<std::string> readSmallFile(const std::string& path) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the reader.
    const Posix::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > maxBytes) {
        return std::nullopt;
    }
    std::error_code unread;
    return Posix::readAtMost(fd.get(), static_cast<std::size_t>(maxBytes), unread);
}

} // namespace

std::map<std::string, std::string> stringsIn(const std::string& bytes,
                                             const std::vector<std::string>& keys) {
    if (bytes.size() > static_cast<std::size_t>(maxBytes)) {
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
    const auto bytes = readSmallFile(bundlePath + "/Contents/Info.plist");
    return bytes ? stringsIn(*bytes, keys) : std::map<std::string, std::string>();
}

} // namespace InfoPlist
