/*
 * Spawns the server with posix_spawn on three pipes, so a test can write lines to its input, read
 * newline-delimited answers and collect standard error. Output is kept in buffer_ between calls,
 * so a line split across reads comes out whole. finish closes the input, reaps the process and
 * sets pid_ to -1. The destructor kills and reaps only a process that finish has not already
 * reaped.
 */
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn, so the child inherits the test process's environment as it is at spawn
// time.
extern char** environ;

// A real quorvel-mcp process on pipes, as an MCP client starts it: one JSON-RPC message per line
// in, answers read line by line. Killed and reaped if the test ends before it exits.
class MCPProcess {
public:
    // `argv[0]` is what the process sees as its name, `executable` the file that runs.
    MCPProcess(const std::string& executable, const std::vector<std::string>& argv,
               const std::string& workingDirectory = {}) {
        int in[2], out[2], err[2];
        // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions give the child
        // its fds 0, 1 and 2 without that flag.
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        if (!workingDirectory.empty()) {
            // A glibc extension, so a relative argument such as --app ../.. resolves against this
            // folder.
            posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
        }
        // posix_spawn wants an array of char* ending in a null pointer; these point into argv,
        // which outlives the call.
        std::vector<char*> arguments;
        for (const auto& argument : argv) {
            arguments.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        const int failed =
            ::posix_spawn(&pid_, executable.c_str(), &actions, nullptr, arguments.data(), environ);
        // The child's ends are closed here so reads on output see end of file once the child
        // exits, and the child sees end of input after closeInput.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        input_ = in[1];
        output_ = out[0];
        error_ = err[0];
        if (failed) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + executable);
        }
    }
    ~MCPProcess() {
        closeInput();
        // pid_ is -1 after finish or a failed start, so only a server still running is killed and
        // then reaped, leaving no zombie.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
        ::close(error_);
    }
    MCPProcess(const MCPProcess&) = delete;
    MCPProcess& operator=(const MCPProcess&) = delete;

    pid_t pid() const { return pid_; }

    void send(const std::string& line) { writeAll(line + "\n"); }
    // dump without indent gives one line, since newlines inside strings are escaped, as the
    // one-message-per-line input needs.
    void send(const nlohmann::json& message) { send(message.dump()); }
    void writeAll(const std::string& bytes) {
        // write may take only part of the bytes, for example when the pipe is full, so the loop
        // resumes at done.
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t count = ::write(input_, bytes.data() + done, bytes.size() - done);
            if (count <= 0) {
                throw std::runtime_error("write to the server failed");
            }
            done += static_cast<std::size_t>(count);
        }
    }
    void closeInput() {
        // Setting input_ to -1 lets finish and the destructor both call this without closing an fd
        // twice.
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    }

    using Deadline = std::chrono::steady_clock::time_point;

    // The next answer line, or no value at the end of the output or when none came by `deadline`.
    std::optional<std::string> readLine(Deadline deadline = Deadline::max()) {
        for (;;) {
            // Buffered lines are returned before reading more; only the newline is removed, and a
            // \r before it would stay.
            if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
                auto line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            // With no deadline the read blocks; with one, poll first decides whether data arrives
            // in time.
            if (deadline != Deadline::max() && !readableBy(deadline)) {
                return std::nullopt;
            }
            char chunk[65536];
            const ssize_t count = ::read(output_, chunk, sizeof chunk);
            // 0 means the server closed its output, and an error ends reading the same way.
            if (count <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }
    std::optional<nlohmann::json> readMessage(Deadline deadline = Deadline::max()) {
        const auto line = readLine(deadline);
        // parse throws on a line that is not JSON, so a malformed answer fails the test instead of
        // looking like no answer.
        return line ? std::optional(nlohmann::json::parse(*line)) : std::nullopt;
    }
    // Everything left on standard output until the process closes it.
    std::vector<nlohmann::json> readRemaining() {
        std::vector<nlohmann::json> messages;
        // Blocks until the server closes its standard output.
        while (auto message = readMessage()) {
            messages.push_back(*message);
        }
        return messages;
    }

    // Closes the input and returns the exit status (128 + signal when killed by one).
    int finish() {
        closeInput();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // For example, exit(3) gives 3, and SIGTERM (15) gives 143.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string errorText() {
        std::string text;
        char chunk[4096];
        // Reads until standard error closes, so this blocks while the server runs; call it after
        // finish.
        for (ssize_t count; (count = ::read(error_, chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<std::size_t>(count));
        }
        return text;
    }

private:
    bool readableBy(Deadline deadline) const {
        using namespace std::chrono;
        for (;;) {
            // Rounded up, so a deadline 0.4 ms away polls for 1 ms, not 0; a deadline already
            // passed polls with 0, which does not wait.
            const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
            pollfd output{output_, POLLIN, 0};
            const int ready = ::poll(&output, 1, static_cast<int>(std::max<long long>(left, 0)));
            // EINTR retries with the time left; a timeout or any other error returns false.
            if (ready >= 0 || errno != EINTR) {
                return ready > 0;
            }
        }
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::string buffer_;
};
