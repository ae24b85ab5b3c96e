#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// One started helper process, ended and reaped by the time the object goes, however the caller
// leaves (an exception included): a helper is never left running, or as a zombie, while the files
// it writes are removed. Failures throw std::system_error.
class ChildProcess {
public:
    // Starts `executable` (no PATH search) with `arguments` after argv[0], standard input on the
    // null device and standard output and error on the given descriptors.
    ChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                 int output, int error);
    // Terminates the child as terminate() does unless it was reaped already.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the child to end, until `deadline` or until `wake` (a descriptor, or -1) becomes
    // readable, waking the moment the child exits (its process descriptor becomes readable). The
    // wait status of an ended child, or nothing when it is still running.
    std::optional<int> waitUntil(std::chrono::steady_clock::time_point deadline, int wake = -1);

    // Sends SIGTERM, gives the child `grace` to end (the helper withdraws its request then),
    // then kills it; returns once it is reaped.
    static constexpr std::chrono::seconds grace{3};
    void terminate();

private:
    void killAndReap() noexcept;

    // The child, until it is reaped; then its wait status.
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
    Posix::FileDescriptor pidfd_;
};
