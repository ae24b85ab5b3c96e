#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// One started helper process. Failures throw std::system_error.
class ChildProcess {
public:
    // Starts `executable` (no PATH search) with `arguments` after argv[0], standard input on the
    // null device and standard output and error on the given descriptors.
    ChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                 int output, int error);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the child to end, until `deadline` or until `wake` (a descriptor, or -1) becomes
    // readable, waking the moment the child exits (its process descriptor becomes readable). The
    // wait status of an ended child, or nothing when it is still running.
    std::optional<int> waitUntil(std::chrono::steady_clock::time_point deadline, int wake = -1);

    // Sends SIGTERM, gives the child a moment to end, then kills it; returns once it is reaped.
    void terminate();

    // Sends SIGTERM and leaves the child to a background thread that collects its exit, so no
    // zombie is left behind however long it takes to end.
    void terminateInBackground();

private:
    pid_t pid_ = -1;
    Posix::FileDescriptor pidfd_;
};
