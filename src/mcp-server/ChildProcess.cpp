/*
 * Starts a helper with posix_spawn, then opens a process descriptor for it, so a wait can poll on
 * the child's exit and on a caller's wake descriptor together. pid_ stays positive until the child
 * is reaped, and that is how terminate, the destructor and waitUntil tell whether a child remains.
 * Reaping records the wait status. Ending the child sends SIGTERM, waits up to grace, and then
 * falls back to SIGKILL and a blocking waitpid.
 */
#include "mcp-server/ChildProcess.h"

#include "Platform/posix/ProcessDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// Passed to posix_spawn, so the helper inherits the server's environment.
extern char** environ;

namespace {

// posix_spawn's attribute and file-action objects, released on every way out.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup(int output, int error) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Standard input on the null device keeps the helper from reading the server's own
        // standard input, which carries the MCP messages.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
        // The helper starts with default signal handling and nothing blocked, whatever the
        // server's threads block or ignore, so the termination request reaches it.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

ChildProcess::ChildProcess(const std::filesystem::path& executable,
                           const std::vector<std::string>& arguments, int output, int error) {
    std::vector<char*> argv;
    // Room for the executable as argv[0] and for the terminating null pointer.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    SpawnSetup setup(output, error);
    const int result = posix_spawn(&pid_, executable.c_str(), &setup.actions, &setup.attributes,
                                   argv.data(), environ);
    if (result != 0) {
        throw std::system_error(result, std::generic_category(),
                                "cannot start " + executable.string());
    }
    // The child is not reaped before this descriptor exists, so it names this very process.
    std::error_code unfollowed;
    pidfd_ = Posix::openProcess(pid_, unfollowed);
    // A throwing constructor runs no destructor, so the child is killed and reaped here before the
    // exception leaves.
    if (!pidfd_.isOpen()) {
        killAndReap();
        throw std::system_error(unfollowed, "cannot follow the helper");
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ < 0) {
        return;
    }
    try {
        terminate();
    } catch (const std::system_error&) {
        // terminate can throw from waitUntil. killAndReap is noexcept, so the destructor itself
        // does not throw.
        killAndReap();
    }
}

void ChildProcess::killAndReap() noexcept {
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Retries only when the wait is interrupted. pid_ is cleared afterwards in either case.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    exitStatus_ = status;
}

std::optional<int> ChildProcess::waitUntil(std::chrono::steady_clock::time_point deadline,
                                           int wake) {
    using namespace std::chrono;
    while (pid_ > 0) {
        int status = 0;
        // Checked before polling, so a child that has already ended is reaped without waiting.
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            exitStatus_ = status;
            break;
        }
        if (ended < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot follow the helper");
        }
        if (steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        // Woken at least once a minute, so a far deadline cannot overflow poll's time-out.
        const auto left =
            std::min(ceil<milliseconds>(deadline - steady_clock::now()), milliseconds(60'000));
        pollfd watched[] = {{pidfd_.get(), POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(watched, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot follow the helper");
        }
        // The wake descriptor is ready but the child's is not, so the caller is woken while the
        // child still runs and nothing is returned. When both are ready, the loop goes round and
        // reaps first.
        if (watched[1].revents != 0 && watched[0].revents == 0) {
            return std::nullopt;
        }
    }
    return exitStatus_;
}

void ChildProcess::terminate() {
    if (pid_ < 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // An empty result means the grace period ran out with the child still alive.
    if (!waitUntil(std::chrono::steady_clock::now() + grace)) {
        killAndReap();
    }
}
