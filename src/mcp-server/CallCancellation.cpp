#include "mcp-server/CallCancellation.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

CallCancellation::CallCancellation() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CallCancellation::~CallCancellation() {
    if (event_ >= 0) {
        ::close(event_);
    }
}

void CallCancellation::withdraw() {
    withdrawn_ = true;
}

void CallCancellation::cancel() {
    if (cancelled_.exchange(true) || event_ < 0) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(event_, &one, sizeof one);
}

bool CallCancellation::mayStart() const {
    return !withdrawn_ && !cancelled_;
}

bool CallCancellation::cancelled() const {
    return cancelled_;
}

const CallCancellation& CallCancellation::none() {
    static const CallCancellation never;
    return never;
}
