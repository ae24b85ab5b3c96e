#pragma once

#include <cstddef>
#include <string_view>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>

namespace Posix {

// The system call that does the writing; tests pass one that fails or writes short on purpose.
using WriteFunction = ssize_t (*)(int, const void*, std::size_t);

// Writes all of `bytes`: interrupted calls are repeated and short writes continued. A call that
// writes nothing without an error would repeat forever, so it counts as an I/O error. An empty
// code means everything was written.
std::error_code writeAll(int fd, std::string_view bytes, WriteFunction write = ::write);

} // namespace Posix
