#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// The bundle's app started as a real process with an environment of the test's own (nothing is
// inherited), its output going to files. Stopped at destruction: SIGTERM, then SIGKILL.
class AppProcess {
public:
    using Environment = std::map<std::string, std::string>;

    AppProcess(const Environment& environment, const std::vector<std::string>& arguments,
               const std::string& outputPrefix);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    bool running();
    // The exit status when the process ended within the time, else -1.
    int waitForExit(std::chrono::milliseconds timeout);
    void stop();
    // Sends the signal (SIGKILL to stop it in the middle of whatever it does).
    void signal(int number);

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Polls `done` until it holds or the deadline passes.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ::usleep(20'000);
    }
    return true;
}
