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

} // namespace Posix
