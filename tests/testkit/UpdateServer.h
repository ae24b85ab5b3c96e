#pragma once

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// update_server.py serving a folder on 127.0.0.1 at a free port, stopped at destruction. With a
// request log, the path of every request is appended to that file before it is answered.
class UpdateServer {
public:
    explicit UpdateServer(const std::string& folder, const std::string& requestLog = {})
        : m_requestLog(requestLog) {
        int output[2];
        if (::pipe(output) != 0)
            throw std::runtime_error("pipe failed");
        const std::string script = QUORVEL_SOURCE_DIR "/tests/testkit/update_server.py";
        m_pid = ::fork();
        if (m_pid == 0) {
            // A test that crashes takes its server with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::close(output[1]);
            if (requestLog.empty())
                ::execlp("python3", "python3", script.c_str(), folder.c_str(), nullptr);
            else
                ::execlp("python3", "python3", script.c_str(), folder.c_str(), requestLog.c_str(),
                         nullptr);
            ::_exit(127);
        }
        ::close(output[1]);
        std::string line;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(output[0]);
        if (m_pid < 0 || line.empty())
            throw std::runtime_error("the update server did not start");
        m_port = std::stoi(line);
    }
    ~UpdateServer() {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // "http://127.0.0.1:<port>/<path>"
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }

    // Whether the server was asked for that path ("/name") since the start or the last
    // forgetRequests(); needs the request log.
    bool requested(const std::string& path) const {
        std::ifstream log(m_requestLog);
        for (std::string line; std::getline(log, line);) {
            if (line == path)
                return true;
        }
        return false;
    }
    // Empties the request log.
    void forgetRequests() const { std::filesystem::remove(m_requestLog); }

private:
    std::string m_requestLog;
    pid_t m_pid = -1;
    int m_port = 0;
};
