/*
 * Reads and writes whole files in the channel directory without following symbolic links. publish
 * hands the content to writeFlushed, which creates a new file with mode 0600, writes all of it
 * through writeAll and flushes it to disk, and then renames it onto the final name. read loops
 * until end of file and gives no value on any failure other than an interrupted read.
 */
#include "ChannelFiles.h"

#include "AgentShared/AgentUUID.h"
#include "FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool writeAll(int fd, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t count = write(fd, content.data() + written, content.size() - written);
        // An interrupted write is retried from the same offset; any other failure returns with
        // errno still set by write.
        if (count < 0 && errno != EINTR) {
            return false;
        }
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    return true;
}

bool writeFlushed(const std::string& path, const std::string& content) {
    const FileDescriptor file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return file.isOpen() && writeAll(file.get(), content) && fsync(file.get()) == 0;
}

} // namespace

namespace ChannelFiles {

std::optional<std::string> read(const std::string& path) {
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) {
            return content;
        }
        if (count < 0 && errno != EINTR) {
            return std::nullopt;
        }
        content.append(buffer, count > 0 ? static_cast<std::size_t>(count) : 0);
    }
}

bool publish(const std::string& directory, const std::string& name, const std::string& content) {
    // A dot name that is neither a request nor a response: the app never reads it half-written.
    const std::string temporary = directory + "/." + AgentUUID::random().text() + ".tmp";
    if (!writeFlushed(temporary, content) ||
        rename(temporary.c_str(), (directory + "/" + name).c_str()) != 0) {
        // errno is saved around unlink so the caller sees the error of the step that failed, not
        // the result of the cleanup.
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

} // namespace ChannelFiles
