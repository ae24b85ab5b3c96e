#include "Platform/posix/SignalDescriptor.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace Posix {

SignalDescriptor::SignalDescriptor(std::initializer_list<int> signals) {
    sigemptyset(&signals_);
    for (const int signal : signals) {
        sigaddset(&signals_, signal);
    }
    if (const int failed = ::pthread_sigmask(SIG_BLOCK, &signals_, nullptr)) {
        error_ = {failed, std::generic_category()};
        return;
    }
    descriptor_ = FileDescriptor(::signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!descriptor_.isOpen()) {
        // Blocked signals nobody reads would never stop the program.
        error_ = {errno, std::generic_category()};
        ::pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
        return;
    }
    blocked_ = true;
}

SignalDescriptor::~SignalDescriptor() {
    if (blocked_) {
        ::pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
    }
}

std::optional<int> SignalDescriptor::take() {
    signalfd_siginfo received{};
    if (::read(descriptor_.get(), &received, sizeof received) != sizeof received) {
        return std::nullopt;
    }
    return static_cast<int>(received.ssi_signo);
}

} // namespace Posix
