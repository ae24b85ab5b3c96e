#include "mcp-server/TerminationWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

TerminationWatch::TerminationWatch(std::function<void()> stop) {
    const sigset_t set = terminationSignals();
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0 ||
        !(signals_ = Posix::FileDescriptor(::signalfd(-1, &set, SFD_CLOEXEC))).isOpen() ||
        !(quit_ = Posix::FileDescriptor(::eventfd(0, EFD_CLOEXEC))).isOpen()) {
        throw std::system_error(errno, std::generic_category(), "cannot watch for termination");
    }
    thread_ = std::thread([this, stop = std::move(stop)] { watch(stop); });
}

TerminationWatch::~TerminationWatch() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(quit_.get(), &one, sizeof one);
    thread_.join();
}

void TerminationWatch::watch(std::function<void()> stop) {
    pollfd watched[] = {{signals_.get(), POLLIN, 0}, {quit_.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        signalfd_siginfo received{};
        if (watched[0].revents != 0 &&
            ::read(signals_.get(), &received, sizeof received) == sizeof received) {
            stop();
            ::_exit(128 + static_cast<int>(received.ssi_signo));
        }
    }
}
