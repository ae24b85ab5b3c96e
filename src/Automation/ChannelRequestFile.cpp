#include "ChannelRequestFile.h"

#include "AgentShared/AgentChannel.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenFile {
    explicit OpenFile(const std::string& path)
        // A link could point the app at any file; a FIFO would block the GUI thread on open.
        : descriptor(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {}
    ~OpenFile() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int descriptor;
};

bool isAcceptable(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && status.st_uid == ::geteuid() &&
           S_ISREG(status.st_mode) && status.st_size >= 1 &&
           std::size_t(status.st_size) <= AgentChannel::maxRequestBytes;
}

// Reads up to one byte past the limit, so that a file that grew after its size was checked is
// still recognised as too large.
std::optional<std::string> readLimited(int descriptor) {
    std::string bytes(AgentChannel::maxRequestBytes + 1, '\0');
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t count = ::read(descriptor, bytes.data() + total, bytes.size() - total);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        total += std::size_t(count);
    }
    if (total == 0 || total > AgentChannel::maxRequestBytes)
        return std::nullopt;
    bytes.resize(total);
    return bytes;
}

} // namespace

namespace ChannelRequestFile {

std::optional<AgentRequest> read(const std::string& path) {
    const OpenFile file(path);
    if (file.descriptor < 0 || !isAcceptable(file.descriptor))
        return std::nullopt;
    const auto bytes = readLimited(file.descriptor);
    if (!bytes)
        return std::nullopt;
    return AgentRequest::decode(*bytes);
}

} // namespace ChannelRequestFile
