#pragma once

#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A Unix stream socket bound at a path, listening while this object lives, as a display server
// listens. The socket file stays after it is gone: then it is a stale one, as a server that
// crashed leaves behind, and connecting to it is refused.
class UnixSocketFile {
public:
    explicit UnixSocketFile(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 1) != 0) {
            ::close(m_fd);
            throw std::runtime_error("cannot listen at " + path);
        }
    }
    ~UnixSocketFile() { ::close(m_fd); }
    UnixSocketFile(const UnixSocketFile&) = delete;
    UnixSocketFile& operator=(const UnixSocketFile&) = delete;

    static void leaveStale(const std::string& path) { UnixSocketFile{path}; }

private:
    int m_fd;
};
