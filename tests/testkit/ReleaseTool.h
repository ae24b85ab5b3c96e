#pragma once

#include "HelperProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The build's quorvel-release, run as a process; the standard output of a run that must succeed.
inline std::string releaseTool(const std::vector<std::string>& arguments) {
    HelperProcess tool;
    tool.program = QUORVEL_BINARY_DIR "/quorvel-release";
    const HelperRun run = tool.run(arguments);
    EXPECT_EQ(run.status, 0) << run.standardError;
    return run.standardOutput;
}

// The text without its final line break.
inline std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}
