#include "mcp-server/OperationFolder.h"

#include "Platform/posix/AtomicFile.h"
#include "Platform/posix/PrivateFolder.h"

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

constexpr mode_t fileMode = 0600;

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

OperationFolder::OperationFolder()
    : path_(temporaryDirectory() / ("tessom-mcp-" + randomUUIDText())) {
    if (const auto error = Posix::makeNewPrivateFolder(path_)) {
        throw std::system_error(error, "cannot make the temporary folder " + path_.string());
    }
}

OperationFolder::~OperationFolder() {
    std::error_code ignored;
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
