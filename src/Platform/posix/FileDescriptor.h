#pragma once

#include <unistd.h>
#include <utility>

namespace Posix {

// Owns one open file descriptor and closes it when it goes. Errors from closing a descriptor that
// was only read are of no use to anyone; writers that care call fsync before letting it go.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Closes the descriptor held so far; the moved-from object is left empty.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            closeHeld();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { closeHeld(); }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it; it stays open, no longer owned here.
    int release() { return std::exchange(fd_, -1); }

private:
    void closeHeld() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int fd_;
};

} // namespace Posix
