#include "Platform/posix/ProcessDescriptor.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool readable(const Posix::FileDescriptor& process) {
    pollfd watched{process.get(), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

// The descriptor stays quiet while its process runs and becomes readable the moment it ends,
// before anyone has collected its exit.
TEST(ProcessDescriptorTest, BecomesReadableWhenTheProcessEnds) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    std::error_code error;
    const auto process = Posix::openProcess(child, error);
    ASSERT_TRUE(process.isOpen()) << error.message();
    EXPECT_FALSE(readable(process));
    ::kill(child, SIGKILL);
    pollfd watched{process.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&watched, 1, -1), 1);
    ::waitpid(child, nullptr, 0);
}

TEST(ProcessDescriptorTest, NoProcessIsReported) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    for (const pid_t pid : {child, 0, -1}) {
        std::error_code error;
        EXPECT_FALSE(Posix::openProcess(pid, error).isOpen()) << pid;
        EXPECT_EQ(error, std::errc::no_such_process) << pid;
    }
}

} // namespace
