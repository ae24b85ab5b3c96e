#include "Platform/posix/InfoPlist.h"

#include "Platform/posix/BoundedRead.h"
#include "Platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <memory>
#include <optional>
#include <plist/plist.h>
#include <sys/stat.h>

namespace InfoPlist {

namespace {

// Info.plist files are a few kilobytes; anything far larger is not one.
constexpr off_t maxBytes = 1024 * 1024;

using Plist = std::unique_ptr<void, decltype(&plist_free)>;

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
    std::map<std::string, std::string> found;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(maxBytes)) {
        return found;
    }
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    const Plist root(parsed, plist_free);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return found;
    }
    for (const auto& key : keys) {
        const plist_t node = plist_dict_get_item(root.get(), key.c_str());
        if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
            continue;
        }
        // Read with its length: the text may hold a NUL byte, which other accessors assert on.
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        found.emplace(key, std::string(text, length));
    }
    return found;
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
