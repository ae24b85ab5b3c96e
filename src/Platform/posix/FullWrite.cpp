/*
 * Repeats a write call until every byte is out, or until an error other than an interruption
 * occurs.
 */
#include "Platform/posix/FullWrite.h"

#include <cerrno>
#include <unistd.h>

namespace Posix {

std::error_code writeAll(int fd, std::string_view bytes, WriteFunction write) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            // errno is read at once, before any other call can change it.
            return {errno, std::generic_category()};
        }
        if (written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

} // namespace Posix
