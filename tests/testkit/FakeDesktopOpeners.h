#pragma once

#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// The desktop's xdg-mime and xdg-open, played by scripts that are alone on PATH while this object
// lives. xdg-mime names a default handler only for the types given to handle(); xdg-open records
// each argument and exits with the status given to failOpener() (0 unless told), or keeps running
// after lingerOpener() until it is stopped, at the latest with this object. After removeOpener()
// there is no xdg-open at all.
class FakeDesktopOpeners {
public:
    FakeDesktopOpeners() {
        write("xdg-mime", "[ \"$1 $2\" = 'query default' ] || exit 1\n"
                          "grep -qxF -- \"$3\" " +
                              m_folder.file("handled") +
                              " 2>/dev/null && echo handler.desktop\n"
                              "exit 0\n");
        write("xdg-open", "printf '%s\\n' \"$1\" >> " + m_folder.file("opened") +
                              "\n"
                              "[ -e " +
                              m_folder.file("linger") + " ] && { echo $$ > " +
                              m_folder.file("pid") + "; exec sleep 600; }\n" + "exit $(cat " +
                              m_folder.file("status") + " 2>/dev/null || echo 0)\n");
    }
    // An opener left running by a test that failed goes with the fake.
    ~FakeDesktopOpeners() {
        if (const pid_t pid = lingeringOpener(); pid > 0 && isRunningChild(pid))
            ::kill(pid, SIGKILL);
    }
    FakeDesktopOpeners(const FakeDesktopOpeners&) = delete;
    FakeDesktopOpeners& operator=(const FakeDesktopOpeners&) = delete;

    void handle(const std::string& type) {
        std::ofstream(m_folder.file("handled"), std::ios::app) << type << '\n';
    }
    void failOpener(int status) { std::ofstream(m_folder.file("status")) << status << '\n'; }
    void lingerOpener() { std::ofstream(m_folder.file("linger")); }
    void removeOpener() { std::filesystem::remove(m_folder.file("xdg-open")); }

    // The process id of the xdg-open that kept running.
    pid_t lingeringOpener() const {
        pid_t pid = 0;
        std::ifstream(m_folder.file("pid")) >> pid;
        return pid;
    }
    // What xdg-open was given, in order.
    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        std::ifstream in(m_folder.file("opened"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    // Only a running child of this process is taken for the opener: once the opener has been
    // collected, the number in its file may name another process.
    static bool isRunningChild(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        pid_t ownNumber = 0, parent = 0;
        std::string name;
        char state = 'Z';
        stat >> ownNumber >> name >> state >> parent;
        return stat && state != 'Z' && parent == ::getpid();
    }

    void write(const std::string& name, const std::string& body) {
        const std::string path = m_folder.file(name);
        std::ofstream(path) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    TemporaryFolder m_folder;
    ScopedEnv m_path{"PATH", m_folder.path()};
};
