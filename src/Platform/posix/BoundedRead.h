#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

namespace Posix {

// Everything left to read from `fd` when it is at most `maxBytes` (interrupted reads repeated).
// A file that holds more, even one that grew after its size was checked, gives no value and
// EFBIG; a failed read gives no value and its error.
std::optional<std::string> readAtMost(int fd, std::size_t maxBytes, std::error_code& error);

// The whole file open at `fd` when it is a regular file of at most `maxBytes`. Checked on the
// descriptor, so nothing swapped in after a caller's own check of its path is read: anything but
// a regular file gives EINVAL, a larger one EFBIG, a failed read its error. Open it without
// blocking (O_NONBLOCK), so that a FIFO in the file's place cannot hang the opener.
std::optional<std::string> readRegular(int fd, std::size_t maxBytes, std::error_code& error);

// The same for the file at `path`, opened that way; a failed open gives its error.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::error_code& error);

} // namespace Posix
