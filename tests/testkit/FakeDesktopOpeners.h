#pragma once

#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// The desktop's xdg-mime and xdg-open, played by scripts that are alone on PATH while this object
// lives, and the desktop entries of the handlers, in data folders of its own (XDG_DATA_HOME,
// XDG_DATA_DIRS). xdg-mime names a default handler only for the types given to handle(), an
// installed one unless told otherwise; xdg-open records each argument and exits with the status
// given to failOpener() (0 unless told), or keeps running after lingerOpener() until it is stopped,
// at the latest with this object. After removeOpener() there is no xdg-open at all.
class FakeDesktopOpeners {
public:
    FakeDesktopOpeners() {
        write("xdg-mime", "[ \"$1 $2\" = 'query default' ] || exit 1\n"
                          "awk -v type=\"$3\" '$1 == type { print $2; exit }' " +
                              m_folder.file("handled") +
                              " 2>/dev/null\n"
                              "exit 0\n");
        write("handler", "exit 0\n");
        std::filesystem::create_directories(m_folder.file("data/applications"));
        std::filesystem::create_directories(m_folder.file("home-data"));
        writeEntry("installed", "Exec=" + m_folder.file("handler") + " %u\n");
        writeEntry("on-path", "TryExec=handler\nExec=handler %u\n");
        writeEntry("program-missing", "Exec=quorvel-test-no-such-program %u\n");
        writeEntry("try-missing", "TryExec=quorvel-test-no-such-program\nExec=handler %u\n");
        writeEntry("hidden", "Exec=handler %u\nHidden=true\n");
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

    // Which handler xdg-mime names: one whose entry and program are there, one whose program (or
    // TryExec) is not installed, a hidden entry, or one without an entry.
    enum class Handler { installed, onPath, programMissing, tryExecMissing, hidden, entryMissing };

    void handle(const std::string& type, Handler handler = Handler::installed) {
        static const char* const ids[] = {
            "quorvel-test-installed.desktop",       "quorvel-test-on-path.desktop",
            "quorvel-test-program-missing.desktop", "quorvel-test-try-missing.desktop",
            "quorvel-test-hidden.desktop",          "quorvel-test-entry-missing.desktop"};
        std::ofstream(m_folder.file("handled"), std::ios::app)
            << type << ' ' << ids[static_cast<int>(handler)] << '\n';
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

    static std::string systemDataDirs() {
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        return dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    }

    void writeEntry(const std::string& name, const std::string& keys) {
        std::ofstream(m_folder.file("data/applications/quorvel-test-" + name + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Handler\n"
            << keys;
    }

    void write(const std::string& name, const std::string& body) {
        const std::string path = m_folder.file(name);
        std::ofstream(path) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    TemporaryFolder m_folder;
    ScopedEnv m_path{"PATH", m_folder.path()};
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_folder.file("home-data")};
    // Before the system's folders, which also hold the MIME database.
    ScopedEnv m_dataDirs{"XDG_DATA_DIRS", m_folder.file("data") + ":" + systemDataDirs()};
};
