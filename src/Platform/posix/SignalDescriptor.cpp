#include "Platform/posix/SignalDescriptor.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace Posix {

namespace {

// A blocked signal is kept pending even when its disposition is to ignore it, so blocking one the
// process was started to ignore (as `nohup` does with SIGHUP) would hand it over after all.
bool isIgnored(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_IGN;
}

} // namespace

SignalDescriptor::SignalDescriptor(std::initializer_list<int> signals) {
    sigemptyset(&signals_);
    for (const int signal : signals) {
        if (!isIgnored(signal)) {
            sigaddset(&signals_, signal);
        }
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
