#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A program, by default the bundle's `quorvel` helper, run as a real process with its standard
// streams captured.
struct HelperRun {
    int status = -1;
    // The signal that ended the process, 0 when it exited.
    int signal = 0;
    std::string standardOutput;
    std::string standardError;
};

// A helper process under way; killed and reaped if it is not waited for.
class StartedHelper {
public:
    StartedHelper(pid_t pid, int output, int error) : pid_(pid), output_(output), error_(error) {}
    ~StartedHelper();
    StartedHelper(const StartedHelper&) = delete;
    StartedHelper& operator=(const StartedHelper&) = delete;

    pid_t pid() const { return pid_; }
    // Returns once the first output has come, and leaves it unread.
    void waitUntilPrinting() const;
    // Reads its output until it ends and reaps it.
    HelperRun wait();

private:
    pid_t pid_;
    int output_;
    int error_;
};

struct HelperProcess {
    // Variables set ("NAME=value") or removed ("NAME") for the child, over this environment.
    std::vector<std::string> environment;
    std::filesystem::path program = executable();

    HelperRun run(const std::vector<std::string>& arguments) const;
    StartedHelper start(const std::vector<std::string>& arguments) const;
    static std::filesystem::path executable();
};
