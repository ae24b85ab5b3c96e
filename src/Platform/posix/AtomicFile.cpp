#include "Platform/posix/AtomicFile.h"

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/FullWrite.h"
#include "Platform/posix/LastError.h"
#include "Platform/posix/PrivateFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Posix {

namespace {

std::string temporaryPattern(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".tmp-XXXXXX";
}

// The new file is in place either way; a failed folder sync only weakens durability.
void syncFolder(const std::string& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen()) {
        ::fsync(fd.get());
    }
}

std::error_code fill(int fd, std::string_view bytes, Durability durability, struct stat* written) {
    if (auto error = writeAll(fd, bytes)) {
        return error;
    }
    if (durability == Durability::crashSafe && ::fsync(fd) != 0) {
        return lastError();
    }
    if (written && ::fstat(fd, written) != 0) {
        return lastError();
    }
    return {};
}

} // namespace

std::error_code replaceFile(const std::string& path, std::string_view bytes, Durability durability,
                            struct stat* written) {
    std::string temporary = temporaryPattern(path);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    std::error_code error = fill(fd, bytes, durability, written);
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && !error) {
        error = lastError();
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = lastError();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    if (durability == Durability::crashSafe) {
        syncFolder(parentFolder(path));
    }
    return {};
}

} // namespace Posix
