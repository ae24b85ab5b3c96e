/*
 * Waits on a signal descriptor and an eventfd from one thread. A signal runs stop and then ends
 * the process. A write to the eventfd by the destructor ends the thread instead, so the thread can
 * be joined.
 */
#include "mcp-server/TerminationWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

TerminationWatch::TerminationWatch(std::function<void()> stop) {
    if (!signals_.isOpen()) {
        throw std::system_error(signals_.error(), "cannot watch for termination");
    }
    if (!(quit_ = Posix::FileDescriptor(::eventfd(0, EFD_CLOEXEC))).isOpen()) {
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
    pollfd watched[] = {{signals_.descriptor(), POLLIN, 0}, {quit_.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        // The quit event is checked before the signal, so a pending quit ends the thread even when
        // a signal is also ready.
        if (watched[1].revents != 0) {
            return;
        }
        if (const auto received = watched[0].revents != 0 ? signals_.take() : std::nullopt) {
            stop();
            ::_exit(128 + *received);
        }
    }
}
