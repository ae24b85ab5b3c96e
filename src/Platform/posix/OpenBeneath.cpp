/*
 * Opens a path inside an open folder through the openat2 system call, so the kernel refuses any
 * escape from the folder and, when asked, every symlink.
 */
#include "Platform/posix/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Posix {

FileDescriptor openBeneath(int directory, const std::string& path, int flags, bool followLinks) {
    open_how how{};
    how.flags = static_cast<unsigned>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | (followLinks ? 0 : RESOLVE_NO_SYMLINKS);
    return FileDescriptor(
        static_cast<int>(::syscall(SYS_openat2, directory, path.c_str(), &how, sizeof how)));
}

} // namespace Posix
