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

// The whole file at `path` when it is a regular file of at most `maxBytes`. Opened without
// blocking, so a FIFO in the file's place cannot hang the reader, and checked on the descriptor,
// so nothing swapped in after a caller's own check is read: anything but a regular file gives
// EINVAL, a larger one EFBIG, a failed open or read its error.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::error_code& error);

} // namespace Posix
