#include "AgentChannelFiles.h"

#include "Platform/posix/AtomicFile.h"
#include "Platform/posix/BoundedRead.h"
#include "Platform/posix/LastError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code checkFile(int fd, std::size_t maxBytes) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return Posix::lastError();
    }
    // Another user's file could carry forged requests or answers. Every file of the channel is
    // published by a rename and so has one name; a second link is someone else's doing.
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_nlink > 1) {
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    if (status.st_size < 1) {
        return std::make_error_code(std::errc::no_message);
    }
    if (std::size_t(status.st_size) > maxBytes) {
        return std::make_error_code(std::errc::file_too_large);
    }
    return {};
}

} // namespace

namespace AgentChannelFiles {

std::error_code publish(const std::string& directory, std::string_view name,
                        std::string_view content) {
    // Not made durable: these files only matter while the app runs.
    return Posix::replaceFile(directory + "/" + std::string(name), content,
                              Posix::Durability::visibleOnly);
}

std::optional<std::string> read(const std::string& path, std::size_t maxBytes,
                                std::error_code& error) {
    const auto file = openChecked(path, maxBytes, error);
    return file.isOpen() ? readChecked(file, maxBytes, error) : std::nullopt;
}

Posix::FileDescriptor openChecked(const std::string& path, std::size_t maxBytes,
                                  std::error_code& error) {
    Posix::FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        error = Posix::lastError();
    } else if ((error = checkFile(file.get(), maxBytes))) {
        file = Posix::FileDescriptor();
    }
    return file;
}

std::optional<std::string> readChecked(const Posix::FileDescriptor& file, std::size_t maxBytes,
                                       std::error_code& error) {
    auto bytes = Posix::readAtMost(file.get(), maxBytes, error);
    if (bytes && bytes->empty()) {
        // Emptied after its size was checked.
        error = std::make_error_code(std::errc::no_message);
        return std::nullopt;
    }
    return bytes;
}

} // namespace AgentChannelFiles
