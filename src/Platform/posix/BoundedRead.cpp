#include "Platform/posix/BoundedRead.h"

#include "Platform/posix/LastError.h"

#include <unistd.h>

namespace Posix {

std::optional<std::string> readAtMost(int fd, std::size_t maxBytes, std::error_code& error) {
    // One byte past the limit tells a file at the limit from a larger one.
    std::string bytes(maxBytes + 1, '\0');
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + total, bytes.size() - total);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = lastError();
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        total += std::size_t(count);
    }
    if (total > maxBytes) {
        error = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    bytes.resize(total);
    return bytes;
}

} // namespace Posix
