#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <atomic>

// How far one call may still go. A call that is withdrawn (its client has gone) is not started
// once it reaches the front of the queue, but one already running finishes; a call that is
// cancelled is not started either, and one running is stopped. The descriptor becomes readable
// on cancellation, so a wait on a child process can wake for it. Thread-safe.
class CallCancellation {
public:
    CallCancellation();
    CallCancellation(const CallCancellation&) = delete;
    CallCancellation& operator=(const CallCancellation&) = delete;

    void withdraw();
    void cancel();

    bool mayStart() const;
    bool cancelled() const;
    // Readable once cancel() was called; -1 when no descriptor could be made (then only
    // cancelled() tells).
    int descriptor() const { return event_.get(); }

    // A call that nothing cancels.
    static const CallCancellation& none();

private:
    Posix::FileDescriptor event_;
    std::atomic<bool> withdrawn_{false};
    std::atomic<bool> cancelled_{false};
};
