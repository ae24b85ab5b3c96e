/*
 * Checks the ownership rules of Posix::FileDescriptor, using the two ends of a pipe as real
 * descriptors. isOpenInProcess asks the kernel whether a number is still open after the wrapper
 * should have closed it or let it go.
 */
#include "Platform/posix/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

bool isOpenInProcess(int fd) {
    // fcntl fails with EBADF only for a number that is not open, so any other outcome counts as
    // open.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int ends[2];
        // The ends are plain numbers owned by no one; each test hands them to wrappers or closes
        // them itself.
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
    }
};

TEST(FileDescriptor, MoveAssignmentClosesTheHeldDescriptorAndEmptiesTheSource) {
    const Pipe pipe;
    Posix::FileDescriptor target(pipe.readEnd);
    Posix::FileDescriptor source(pipe.writeEnd);

    target = std::move(source);

    EXPECT_EQ(target.get(), pipe.writeEnd);
    EXPECT_FALSE(source.isOpen());
    EXPECT_FALSE(isOpenInProcess(pipe.readEnd));
    EXPECT_TRUE(isOpenInProcess(pipe.writeEnd));
}

TEST(FileDescriptor, OwnsUntilReleasedMovedAwayOrDestroyed) {
    const Pipe pipe;
    {
        Posix::FileDescriptor owner(pipe.readEnd);
        Posix::FileDescriptor moved(std::move(owner));
        EXPECT_FALSE(owner.isOpen());
        auto& alias = moved;
        moved = std::move(alias);
        EXPECT_EQ(moved.get(), pipe.readEnd) << "a move onto itself keeps the descriptor";

        Posix::FileDescriptor released(pipe.writeEnd);
        EXPECT_EQ(released.release(), pipe.writeEnd);
        EXPECT_FALSE(released.isOpen());
    }
    EXPECT_FALSE(isOpenInProcess(pipe.readEnd));
    // The released write end is no longer owned by any wrapper, so the test closes it after
    // checking it survived.
    EXPECT_TRUE(isOpenInProcess(pipe.writeEnd));
    ::close(pipe.writeEnd);
}

} // namespace
