#include "DisplayServerProbe.h"

#include "Platform/posix/LocalSocket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <xcb/xcb.h>

namespace DisplayServerProbe {

namespace {

using Clock = std::chrono::steady_clock;

// At least a millisecond: a socket's time limit of zero is none.
std::chrono::milliseconds left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// The socket has one of `events` (or was hung up) before the deadline.
bool readyBy(int socket, short events, Clock::time_point deadline) {
    pollfd entry{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, static_cast<int>(left(deadline).count()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Sends the protocol's first request; any answer, a refusal or a hang-up included, shows that the
// server runs.
bool answersBy(int socket, std::string_view hello, Clock::time_point deadline) {
    return !Posix::LocalSocket::sendAll(socket, hello) && readyBy(socket, POLLIN, deadline);
}

Posix::FileDescriptor connectOverTcp(const char* host, int port, Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0)
        return Posix::FileDescriptor();
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    for (const addrinfo* address = found; address; address = address->ai_next) {
        Posix::FileDescriptor socket(::socket(address->ai_family,
                                              address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                              address->ai_protocol));
        if (!socket.isOpen())
            continue;
        int failure = 0;
        socklen_t size = sizeof failure;
        const bool connected =
            ::connect(socket.get(), address->ai_addr, address->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && readyBy(socket.get(), POLLOUT, deadline) &&
             ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &size) == 0 &&
             failure == 0);
        if (connected)
            return socket;
    }
    return Posix::FileDescriptor();
}

// Where xcb connects for a display: a local display's abstract socket, then its socket file; else
// TCP port 6000 + the display's number on the host.
Posix::FileDescriptor connectToXServer(const std::string& host, int number,
                                       Clock::time_point deadline) {
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        Posix::FileDescriptor socket =
            Posix::LocalSocket::connectTo(std::string(1, '\0') + path, left(deadline));
        return socket.isOpen() ? std::move(socket)
                               : Posix::LocalSocket::connectTo(path, left(deadline));
    }
    // An IPv6 address stands in brackets ("[::1]:0").
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    return connectOverTcp((bracketed ? host.substr(1, host.size() - 2) : host).c_str(),
                          6000 + number, deadline);
}

// The connection setup of X11 protocol 11.0, least significant byte first, without
// authorization: enough for any server to answer, if only to refuse.
constexpr std::array<char, 12> xSetup{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

using XConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

XConnection& heldConnection() {
    static XConnection connection(nullptr, xcb_disconnect);
    return connection;
}

} // namespace

bool xServerAnswers(const QByteArray& display, std::chrono::milliseconds wait) {
    const Clock::time_point deadline = Clock::now() + wait;
    char* host = nullptr;
    int number = 0;
    if (display.isEmpty() || !xcb_parse_display(display.constData(), &host, &number, nullptr))
        return false;
    const std::unique_ptr<char, decltype(&std::free)> hostName(host, std::free);
    // Open until xcb is connected: the server must never see its last client leave.
    const Posix::FileDescriptor socket = connectToXServer(host, number, deadline);
    if (!socket.isOpen() ||
        !answersBy(socket.get(), std::string_view(xSetup.data(), xSetup.size()), deadline))
        return false;
    XConnection connection(xcb_connect(display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0)
        return false;
    heldConnection() = std::move(connection);
    return true;
}

void releaseHeldConnection() {
    heldConnection().reset();
}

bool compositorAnswers(const std::string& path, std::chrono::milliseconds wait) {
    const Clock::time_point deadline = Clock::now() + wait;
    const Posix::FileDescriptor socket = Posix::LocalSocket::connectTo(path, wait);
    // wl_display (object 1) sync (opcode 0, 12 bytes) into a new callback (object 2), in the
    // machine's byte order as the protocol has it.
    const std::array<std::uint32_t, 3> sync{1, 12u << 16, 2};
    std::array<char, sizeof sync> hello{};
    std::memcpy(hello.data(), sync.data(), hello.size());
    return socket.isOpen() &&
           answersBy(socket.get(), std::string_view(hello.data(), hello.size()), deadline);
}

} // namespace DisplayServerProbe
