/*
 * Runs a program as a child process through posix_spawn, with stdin from /dev/null and stdout and
 * stderr each caught in its own pipe. start builds the argument vector with the program path
 * first, and the environment from this process's environment plus the requested changes, then
 * hands the child's pid and both read ends to a StartedHelper. StartedHelper::wait reads both
 * pipes to their end before reaping, so a child that prints a lot is never left blocked. If wait
 * is never called, the destructor kills and reaps the child. run is simply start followed by wait.
 */
#include "HelperProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The text before the first '='; an entry with no '=' is returned whole, so "PATH=/bin" gives
// "PATH" and "XDG_RUNTIME_DIR" gives itself.
std::string variableName(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Inherited variables named by any change are dropped, and only the changes that contain '=' are
// added back, so "NAME" removes a variable and "NAME=value" replaces it.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = variableName(*entry);
        bool changed = false;
        for (const auto& change : changes) {
            changed = changed || variableName(change) == name;
        }
        if (!changed) {
            result.emplace_back(*entry);
        }
    }
    for (const auto& change : changes) {
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

// The pointers point into the strings' own buffers, so texts must outlive the result and stay
// unresized; the trailing nullptr ends the array as exec-style calls expect.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// Reads both pipes together, so a child filling one of them never blocks on the other.
void drain(int outputFd, int errorFd, HelperRun& run) {
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    std::string* targets[2] = {&run.standardOutput, &run.standardError};
    // open counts pipes not yet at end of file; a read returning 0 or failing closes that slot by
    // setting its fd to -1, which poll then ignores.
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(count));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

std::filesystem::path HelperProcess::executable() {
    return std::filesystem::path(QUORVEL_BUNDLE_DIR) / "Contents" / "Helpers" / "quorvel";
}

HelperRun HelperProcess::run(const std::vector<std::string>& arguments) const {
    return start(arguments).wait();
}

StartedHelper HelperProcess::start(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = childEnvironment(environment);
    int output[2];
    int error[2];
    // Close-on-exec keeps these ends out of any child; the dup2 actions give the spawned child fds
    // 1 and 2 without that flag.
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, error[1], 2);
    pid_t child = -1;
    // The vectors returned by pointers live until the end of this full expression, so both arrays
    // stay valid for the whole call.
    const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr,
                                    pointers(argv).data(), pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or a read would never see end of file and drain would
    // block after the child exits.
    close(output[1]);
    close(error[1]);
    if (spawned != 0) {
        close(output[0]);
        close(error[0]);
        throw std::runtime_error(std::string("cannot start " + program.string() + ": ") +
                                 strerror(spawned));
    }
    return StartedHelper(child, output[0], error[0]);
}

StartedHelper::~StartedHelper() {
    // wait sets pid_ to -1, so only a helper that was never waited for is killed here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(output_);
    close(error_);
}

// poll reports readiness without consuming anything, so the first output stays in the pipe for
// wait; it retries only when interrupted.
void StartedHelper::waitUntilPrinting() const {
    pollfd output{output_, POLLIN, 0};
    while (poll(&output, 1, -1) < 0 && errno == EINTR) {
    }
}

HelperRun StartedHelper::wait() {
    HelperRun run;
    drain(output_, error_, run);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as reaped, so the destructor will not signal a pid that may since have been
    // reused.
    pid_ = -1;
    // A child ended by a signal reports status -1 together with that signal; a child that exited
    // reports signal 0.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}
