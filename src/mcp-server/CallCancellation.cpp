/*
 * Keeps two flags, withdrawn and cancelled, that are read without the lock. cancel also writes a
 * count of one to an eventfd. descriptor() makes that eventfd only when first asked, already
 * holding 1 if cancel came first, so a waiter cannot miss the cancellation.
 */
#include "mcp-server/CallCancellation.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

void CallCancellation::withdraw() {
    withdrawn_ = true;
}

void CallCancellation::cancel() {
    std::lock_guard lock(mutex_);
    // exchange lets only the first cancel write. The mutex keeps the write from racing with
    // descriptor() creating the eventfd.
    if (cancelled_.exchange(true) || !event_.isOpen()) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(event_.get(), &one, sizeof one);
}

bool CallCancellation::mayStart() const {
    return !withdrawn_ && !cancelled_;
}

bool CallCancellation::cancelled() const {
    return cancelled_;
}

int CallCancellation::descriptor() const {
    std::lock_guard lock(mutex_);
    if (!event_.isOpen()) {
        event_ = Posix::FileDescriptor(::eventfd(cancelled_ ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    return event_.get();
}

const CallCancellation& CallCancellation::none() {
    static const CallCancellation never;
    return never;
}
