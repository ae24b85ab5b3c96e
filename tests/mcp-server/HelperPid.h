#pragma once

#include "Eventually.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// The process ID a test's helper script leaves in `file` (written aside, then renamed), once the
// file is there; empty, and a failure of the test, when it never comes.
inline std::string helperPidWhenWritten(const std::filesystem::path& file) {
    std::string pid;
    if (!eventually([&] { return std::filesystem::exists(file); })) {
        ADD_FAILURE() << "no process ID was written to " << file;
        return pid;
    }
    std::ifstream(file) >> pid;
    return pid;
}

// Whether the process has left the process table: ended and reaped, not even a zombie.
inline bool processGone(const std::string& pid) {
    return !std::filesystem::exists("/proc/" + pid);
}
