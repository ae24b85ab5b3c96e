#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <atomic>
#include <mutex>

// How far one call may still go. A call that is withdrawn (its client has gone before its turn
// came) or cancelled does not start; one running is stopped when cancelled. The descriptor
// becomes readable on cancellation, so a wait on a child process can wake for it. Thread-safe.
class CallCancellation {
public:
    CallCancellation() = default;
    CallCancellation(const CallCancellation&) = delete;
    CallCancellation& operator=(const CallCancellation&) = delete;

    void withdraw();
    void cancel();

    bool mayStart() const;
    bool cancelled() const;
    // Readable once cancel() was called; -1 when no descriptor could be made (then only
    // cancelled() tells). Made on first use, so calls that wait in a queue hold no descriptor.
    int descriptor() const;

    // A call that nothing cancels.
    static const CallCancellation& none();

private:
    mutable std::mutex mutex_;
    mutable Posix::FileDescriptor event_;
    std::atomic<bool> withdrawn_{false};
    std::atomic<bool> cancelled_{false};
};
