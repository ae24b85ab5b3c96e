#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A program, by default the bundle's `quorvel` helper, run as a real process with its standard
// streams captured.
struct HelperRun {
    int status = -1;
    std::string standardOutput;
    std::string standardError;
};

struct HelperProcess {
    // Variables set ("NAME=value") or removed ("NAME") for the child, over this environment.
    std::vector<std::string> environment;
    std::filesystem::path program = executable();

    HelperRun run(const std::vector<std::string>& arguments) const;
    static std::filesystem::path executable();
};
