#pragma once

#include "Eventually.h"

#include <chrono>
#include <filesystem>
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
               const std::string& outputPrefix, const std::string& program = buildProgram());
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // An environment of a test's own under `root`: its home, config and runtime folders (made
    // here, the runtime folder private as the app requires), a fixed zone and locale, and nothing
    // of the caller's.
    static Environment isolatedEnvironment(const std::string& root) {
        for (const char* folder : {"/home", "/config", "/runtime"})
            std::filesystem::create_directory(root + folder);
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
        return {{"PATH", "/usr/bin:/bin"},
                {"HOME", root + "/home"},
                {"XDG_CONFIG_HOME", root + "/config"},
                {"XDG_RUNTIME_DIR", root + "/runtime"},
                {"TZ", "Europe/Oslo"},
                {"LC_ALL", "C.UTF-8"}};
    }
    // The app of the build tree's bundle.
    static std::string buildProgram() { return QUORVEL_BUNDLE_DIR "/Contents/MacOS/Quorvel"; }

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
