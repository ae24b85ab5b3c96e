/*
 * Starts a program as a child process whose environment is only the given map, with standard input
 * from /dev/null and standard output and error written to "<prefix>.stdout" and "<prefix>.stderr",
 * then tracks it by pid. waitForExit is the one place that reaps the child: it polls waitpid
 * without blocking, stores the exit status and sets the pid to -1. After that, every call returns
 * the stored status, and running, stop and the destructor act on it.
 */
#include "AppProcess.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

AppProcess::AppProcess(const Environment& environment, const std::vector<std::string>& arguments,
                       const std::string& outputPrefix, const std::string& program) {
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : environment) {
        envStrings.push_back(name + "=" + value);
    }
    // argv and envp hold pointers into program, arguments and envStrings, so those must stay alive
    // until execve; they are built before fork so the child only hands them on.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string out = outputPrefix + ".stdout", err = outputPrefix + ".stderr";

    m_pid = ::fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
}

AppProcess::~AppProcess() {
    stop();
}

bool AppProcess::running() {
    return m_pid > 0 && waitForExit(std::chrono::milliseconds(0)) == -1;
}

int AppProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) {
        return m_status;
    }
    const bool ended = eventually(
        [this] {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
                return false;
            }
            // A child ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_pid = -1;
            return true;
        },
        timeout);
    return ended ? m_status : -1;
}

void AppProcess::stop() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    // A -1 here with the pid still set means SIGTERM did not end it within five seconds, so it is
    // killed and reaped.
    if (waitForExit(std::chrono::seconds(5)) == -1 && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        waitForExit(std::chrono::seconds(5));
    }
}

void AppProcess::signal(int number) {
    if (m_pid > 0) {
        ::kill(m_pid, number);
    }
}
