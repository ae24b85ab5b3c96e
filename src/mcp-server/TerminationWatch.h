#pragma once

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/SignalDescriptor.h"

#include <functional>
#include <thread>

// Turns SIGTERM and SIGINT into an orderly end: `stop` runs on a thread of its own (it stops the
// calls under way, so their helpers are ended and their folders removed), then the process exits
// with 128 + the signal's number. Made before any other thread starts, since the signals are
// blocked in the making thread and so in every thread it starts later.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void()> stop);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    void watch(std::function<void()> stop);

    Posix::SignalDescriptor signals_{SIGTERM, SIGINT};
    Posix::FileDescriptor quit_;
    std::thread thread_;
};
