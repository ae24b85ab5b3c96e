#include "Platform/posix/SignalDescriptor.h"

#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>

namespace {

bool isBlocked(int signal) {
    sigset_t current;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &current);
    return sigismember(&current, signal) == 1;
}

// A signal sent while the descriptor exists waits to be read instead of ending the process, and
// is read once; afterwards the signal is no longer blocked.
TEST(SignalDescriptorTest, SignalsWaitToBeReadWhileItExists) {
    {
        Posix::SignalDescriptor signals{SIGUSR1, SIGUSR2};
        ASSERT_TRUE(signals.isOpen()) << signals.error().message();
        EXPECT_TRUE(isBlocked(SIGUSR1));
        EXPECT_EQ(signals.take(), std::nullopt);
        ::pthread_kill(::pthread_self(), SIGUSR2);
        EXPECT_EQ(signals.take(), SIGUSR2);
        EXPECT_EQ(signals.take(), std::nullopt);
    }
    EXPECT_FALSE(isBlocked(SIGUSR1));
    EXPECT_FALSE(isBlocked(SIGUSR2));
}

// Ignores a signal for as long as it exists, as a parent such as `nohup` arranges for its child.
class IgnoredSignal {
public:
    explicit IgnoredSignal(int signal) : signal_(signal) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(signal_, &ignore, &previous_);
    }
    ~IgnoredSignal() { ::sigaction(signal_, &previous_, nullptr); }
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;

private:
    int signal_;
    struct sigaction previous_ {};
};

// A signal the process was started to ignore stays ignored: it is neither blocked nor handed to
// the descriptor, while the others still arrive.
TEST(SignalDescriptorTest, LeavesIgnoredSignalsIgnored) {
    const IgnoredSignal ignored(SIGUSR1);
    Posix::SignalDescriptor signals{SIGUSR1, SIGUSR2};
    ASSERT_TRUE(signals.isOpen()) << signals.error().message();
    EXPECT_FALSE(isBlocked(SIGUSR1));
    ::pthread_kill(::pthread_self(), SIGUSR1);
    EXPECT_EQ(signals.take(), std::nullopt);
    ::pthread_kill(::pthread_self(), SIGUSR2);
    EXPECT_EQ(signals.take(), SIGUSR2);
}

} // namespace
