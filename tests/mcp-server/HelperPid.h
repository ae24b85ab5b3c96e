#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// The process ID a test's helper script leaves in `file` (written aside, then renamed), once the
// file is there.
inline std::string helperPidWhenWritten(const std::filesystem::path& file) {
    while (!std::filesystem::exists(file)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string pid;
    std::ifstream(file) >> pid;
    return pid;
}

// Whether the process has left the process table: ended and reaped, not even a zombie.
inline bool processGone(const std::string& pid) {
    return !std::filesystem::exists("/proc/" + pid);
}
