/*
 * Reads a whole file into memory under a size cap. readRegularFile opens without blocking, and
 * readRegular checks on that descriptor that it is a regular file no larger than the cap.
 * readAtMost then reads to end of file, taking at most one byte past the cap.
 */
#include "Platform/posix/BoundedRead.h"

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/LastError.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Posix {

namespace {
constexpr std::size_t initialBufferBytes = 64 * 1024;
} // namespace

std::optional<std::string> readAtMost(int fd, std::size_t maxBytes, std::error_code& error) {
    // One byte past the limit tells a file at the limit from a larger one. The buffer grows with
    // what arrives, so a small file under a large limit costs no more than its size.
    const std::size_t capacity = maxBytes + 1;
    std::string bytes(std::min<std::size_t>(capacity, initialBufferBytes), '\0');
    std::size_t total = 0;
    while (total < capacity) {
        if (total == bytes.size()) {
            // Doubles from 64 KiB but never past capacity; a 10-byte cap starts and stays at 11
            // bytes.
            bytes.resize(std::min(capacity, bytes.size() * 2));
        }
        const ssize_t count = ::read(fd, bytes.data() + total, bytes.size() - total);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = lastError();
            return std::nullopt;
        }
        // End of file came before capacity was reached, so what was read fits.
        if (count == 0) {
            break;
        }
        total += std::size_t(count);
    }
    // Reached only when total equals capacity, that is, when one byte past the cap arrived.
    if (total > maxBytes) {
        error = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    bytes.resize(total);
    return bytes;
}

std::optional<std::string> readRegular(int fd, std::size_t maxBytes, std::error_code& error) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = lastError();
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    // A size already over the cap fails before any read; readAtMost still catches growth after
    // this check.
    if (std::uintmax_t(status.st_size) > maxBytes) {
        error = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    return readAtMost(fd, maxBytes, error);
}

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::error_code& error) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isOpen()) {
        error = lastError();
        return std::nullopt;
    }
    return readRegular(file.get(), maxBytes, error);
}

} // namespace Posix
