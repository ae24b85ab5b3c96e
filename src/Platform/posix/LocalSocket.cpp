#include "LocalSocket.h"

#include "FullWrite.h"
#include "LastError.h"
#include "PrivateFolder.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Posix::LocalSocket {

namespace {

constexpr int backlog = 50;

std::optional<sockaddr_un> addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// An abstract name is all of its bytes, NULs after it included; a path ends at its NUL.
socklen_t lengthOf(const std::string& path) {
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                  (path.front() == '\0' ? 0 : 1));
}

const sockaddr* asSockaddr(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

// Binds and listens at `path` inside a folder nobody else can enter, then gives the socket its
// mode there.
std::error_code listenInside(int socket, const std::string& path) {
    const auto address = addressOf(path);
    if (!address)
        return std::make_error_code(std::errc::filename_too_long);
    if (::bind(socket, asSockaddr(*address), sizeof *address) != 0 ||
        ::listen(socket, backlog) != 0 || ::chmod(path.c_str(), S_IRWXU) != 0)
        return lastError();
    return {};
}

ssize_t sendWithoutSignal(int socket, const void* bytes, std::size_t size) {
    return ::send(socket, bytes, size, MSG_NOSIGNAL);
}

} // namespace

FileDescriptor listenAt(const std::string& path, std::error_code& error) {
    // Connecting needs the name to fit an address, whatever name it is bound at.
    if (!addressOf(path)) {
        error = std::make_error_code(std::errc::filename_too_long);
        return FileDescriptor();
    }
    std::string folder = parentFolder(path) + "/.XXXXXX";
    if (!::mkdtemp(folder.data())) {
        error = lastError();
        return FileDescriptor();
    }
    const std::string inside = folder + "/s";
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    error = socket.isOpen() ? listenInside(socket.get(), inside) : lastError();
    if (!error && ::rename(inside.c_str(), path.c_str()) != 0)
        error = lastError();
    ::unlink(inside.c_str());
    ::rmdir(folder.c_str());
    return error ? FileDescriptor() : std::move(socket);
}

FileDescriptor connectTo(const std::string& path, std::chrono::milliseconds timeout) {
    const auto address = addressOf(path);
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !socket.isOpen())
        return FileDescriptor();
    // A local connect waits for room in the listener's queue, and a send for room in its buffer:
    // both for at most the timeout.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const timeval limit{static_cast<time_t>(seconds.count()),
                        static_cast<suseconds_t>((timeout - seconds).count() * 1000)};
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0)
        return FileDescriptor();
    int result = 0;
    while ((result = ::connect(socket.get(), asSockaddr(*address), lengthOf(path))) != 0 &&
           errno == EINTR) {
    }
    return result == 0 ? std::move(socket) : FileDescriptor();
}

FileDescriptor accept(int listener) {
    int connection = -1;
    while ((connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) < 0 &&
           errno == EINTR) {
    }
    return FileDescriptor(connection);
}

std::optional<uid_t> peerUser(int socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return std::nullopt;
    return peer.uid;
}

std::error_code sendAll(int socket, std::string_view bytes) {
    return writeAll(socket, bytes, sendWithoutSignal);
}

} // namespace Posix::LocalSocket
