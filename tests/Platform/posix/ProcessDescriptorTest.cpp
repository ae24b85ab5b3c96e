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

// A child that waits to be killed; killed and reaped however the test leaves.
class WaitingChild {
public:
    WaitingChild() : pid_(::fork()) {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~WaitingChild() {
        if (pid_ > 0) {
            kill();
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WaitingChild(const WaitingChild&) = delete;
    WaitingChild& operator=(const WaitingChild&) = delete;

    pid_t pid() const { return pid_; }
    void kill() const { ::kill(pid_, SIGKILL); }

private:
    pid_t pid_;
};

// The descriptor stays quiet while its process runs and becomes readable the moment it ends,
// before anyone has collected its exit.
TEST(ProcessDescriptorTest, BecomesReadableWhenTheProcessEnds) {
    const WaitingChild child;
    ASSERT_GT(child.pid(), 0);
    std::error_code error;
    const auto process = Posix::openProcess(child.pid(), error);
    ASSERT_TRUE(process.isOpen()) << error.message();
    EXPECT_FALSE(readable(process));
    child.kill();
    pollfd watched{process.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&watched, 1, -1), 1);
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
