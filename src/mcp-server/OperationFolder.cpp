#include "mcp-server/OperationFolder.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>

namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const auto written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throwErrno("cannot write the script file");
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

OperationFolder::OperationFolder()
    : path_(temporaryDirectory() / ("tessom-mcp-" + randomUUIDText())) {
    if (::mkdir(path_.c_str(), folderMode) != 0) {
        throwErrno("cannot make the temporary folder " + path_.string());
    }
    // mkdir's mode passes through the umask; the folder must be exactly private.
    if (::chmod(path_.c_str(), folderMode) != 0) {
        const int error = errno;
        ::rmdir(path_.c_str());
        errno = error;
        throwErrno("cannot make the temporary folder " + path_.string());
    }
}

OperationFolder::~OperationFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

FileDescriptor OperationFolder::createFile(const std::string& name) const {
    const auto file = path_ / name;
    FileDescriptor fd(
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
    const auto sibling = path_ / ("." + name + ".new");
    {
        FileDescriptor fd(::open(sibling.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, fileMode));
        if (fd.get() < 0) {
            throwErrno("cannot write " + file.string());
        }
        writeAll(fd.get(), contents);
    }
    if (::rename(sibling.c_str(), file.c_str()) != 0) {
        throwErrno("cannot write " + file.string());
    }
    if (::chmod(file.c_str(), fileMode) != 0) {
        throwErrno("cannot set the mode of " + file.string());
    }
    return file;
}

std::filesystem::path OperationFolder::temporaryDirectory() {
    const char* configured = std::getenv("TMPDIR");
    return configured != nullptr && *configured != '\0' ? configured : "/tmp";
}

std::string OperationFolder::randomUUIDText() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno != EINTR) {
            throwErrno("cannot make a random name");
        }
        filled += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::array<char, 37> text{};
    std::snprintf(text.data(), text.size(),
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text.data();
}
