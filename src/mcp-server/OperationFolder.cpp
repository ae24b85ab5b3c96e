/*
 * Creates a uniquely named private folder for each operation, hands out files inside it, and
 * deletes the whole tree when the object is destroyed. The constructor throws if the folder cannot
 * be made, so a live object always has its folder. The file helpers throw std::system_error on
 * failure.
 */
#include "mcp-server/OperationFolder.h"

#include "Platform/posix/AtomicFile.h"
#include "Platform/posix/PrivateFolder.h"
#include "Platform/posix/UUID.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace {

constexpr mode_t fileMode = 0600;

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

OperationFolder::OperationFolder()
    : path_(temporaryDirectory() / ("tessom-mcp-" + Posix::UUID::random().text())) {
    if (const auto error = Posix::makeNewPrivateFolder(path_)) {
        throw std::system_error(error, "cannot make the temporary folder " + path_.string());
    }
}

OperationFolder::~OperationFolder() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws; a folder that cannot be removed is left
    // in place.
    std::filesystem::remove_all(path_, ignored);
}

Posix::FileDescriptor OperationFolder::createFile(const std::string& name) const {
    const auto file = path_ / name;
    Posix::FileDescriptor fd(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, fileMode));
    if (fd.get() < 0) {
        throwErrno("cannot open " + file.string());
    }
    ::fchmod(fd.get(), fileMode);
    return fd;
}

std::filesystem::path OperationFolder::writeFile(const std::string& name,
                                                 std::string_view contents) const {
    const auto file = path_ / name;
    if (const auto error = Posix::replaceFile(file, contents, Posix::Durability::visibleOnly)) {
        throw std::system_error(error, "cannot write " + file.string());
    }
    return file;
}

std::filesystem::path OperationFolder::temporaryDirectory() {
    const char* configured = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return configured != nullptr && *configured != '\0' ? configured : "/tmp";
}
