#pragma once

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A private D-Bus session bus: `dbus-daemon --session --nofork --print-address`, started at
// construction and killed at destruction.
class DBusDaemon {
public:
    DBusDaemon() {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        m_address = readLine(output[0]);
        ::close(output[0]);
        if (m_address.empty()) {
            stop();
            throw std::runtime_error("dbus-daemon did not start");
        }
    }
    ~DBusDaemon() { stop(); }
    DBusDaemon(const DBusDaemon&) = delete;
    DBusDaemon& operator=(const DBusDaemon&) = delete;

    // The bus address, e.g. "unix:path=/tmp/dbus-...,guid=...".
    const std::string& address() const { return m_address; }

    // Stops the daemon where it is (SIGSTOP), as a stalled bus, and lets it go on.
    void pause() { ::kill(m_pid, SIGSTOP); }
    void resume() { ::kill(m_pid, SIGCONT); }

private:
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGCONT);
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    static std::string readLine(int fd) {
        std::string line;
        char c = 0;
        while (::read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t m_pid = -1;
    std::string m_address;
};
