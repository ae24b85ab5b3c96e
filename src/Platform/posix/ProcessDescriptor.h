#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <sys/types.h>
#include <system_error>

namespace Posix {

// A descriptor that names the process `pid` itself (a pidfd), not whichever process later gets
// the same number, and becomes readable once that process has ended. A closed descriptor when it
// cannot be had, with `error` saying why (ESRCH: no such process runs).
FileDescriptor openProcess(pid_t pid, std::error_code& error);

} // namespace Posix
