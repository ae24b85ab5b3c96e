#include "Platform/posix/ProcessDescriptor.h"

#include "Platform/posix/LastError.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Posix {

FileDescriptor openProcess(pid_t pid, std::error_code& error) {
    // Only a positive number names one process; the system call refuses anything else too.
    FileDescriptor process(pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1);
    error = process.isOpen() ? std::error_code()
            : pid > 0        ? lastError()
                             : std::make_error_code(std::errc::no_such_process);
    return process;
}

} // namespace Posix
