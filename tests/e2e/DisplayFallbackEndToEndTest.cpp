#include "AppProcess.h"
#include "HelperProcess.h"
#include "TemporaryFolder.h"
#include "UnixSocketFile.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A display number no X server serves on this machine.
std::string unusedDisplay() {
    int number = 4000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        ++number;
    }
    return ":" + std::to_string(number);
}

// The notes the app wrote on standard error, and how many lines it wrote in all.
struct Errors {
    std::vector<std::string> notes;
    int lines = 0;
};

Errors errorsOf(const std::string& output) {
    Errors errors;
    std::istringstream text(readFile(output + ".stderr"));
    for (std::string line; std::getline(text, line); ++errors.lines) {
        if (line.rfind("Quorvel: ", 0) == 0) {
            errors.notes.push_back(line);
        }
    }
    return errors;
}

// An X server of the test's own (Xvfb) on a display number it picks itself, serving once it has
// written that number.
class XServer {
public:
    explicit XServer(const std::string& outputPrefix)
        : m_process({{"PATH", "/usr/bin:/bin"}}, {"-displayfd", "1", "-nolisten", "tcp"},
                    outputPrefix, "/usr/bin/Xvfb") {
        const std::string output = outputPrefix + ".stdout";
        if (!eventually([&] { return readFile(output).find('\n') != std::string::npos; })) {
            throw std::runtime_error("Xvfb did not start: " + readFile(outputPrefix + ".stderr"));
        }
        m_display = ":" + readFile(output).substr(0, readFile(output).find('\n'));
    }
    ~XServer() { m_process.signal(SIGCONT); }
    const std::string& display() const { return m_display; }
    void stop() { m_process.signal(SIGSTOP); }

private:
    AppProcess m_process;
    std::string m_display;
};

// The processes whose environment has HOME=`home`: what an app given that home started and left
// behind, since programs inherit the environment. Each is stopped once found.
std::vector<std::string> stopProcessesOf(const std::string& home) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string environment = readFile(entry.path() / "environ");
        if (environment.find('\0' + std::string("HOME=") + home + '\0') == std::string::npos &&
            environment.rfind("HOME=" + home + '\0', 0) != 0) {
            continue;
        }
        const std::string pid = entry.path().filename().string();
        found.push_back(pid + " " + readFile(entry.path() / "cmdline").c_str());
        ::kill(std::stoi(pid), SIGTERM);
    }
    return found;
}

} // namespace

// The app never aborts for want of a display: with a display that cannot be reached it runs on
// the offscreen platform, says so in one line and serves the command channel.
class DisplayFallbackEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, value] : AppProcess::isolatedEnvironment(root.path())) {
            helper.environment.push_back(name + "=" + value);
        }
        UnixSocketFile::leaveStale(root.file("runtime") + "/wayland-crashed");
        for (const char* unset : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"}) {
            helper.environment.push_back(unset);
        }
    }

    TemporaryFolder root;
    HelperProcess helper;
};

TEST_F(DisplayFallbackEndToEndTest, AnUnreachableDisplayLeavesTheAppRunningOffscreen) {
    const std::string display = unusedDisplay();
    const struct {
        const char* name;
        AppProcess::Environment session;
    } cases[] = {
        {"an X server that is gone", {{"DISPLAY", display}}},
        {"a Wayland socket that is gone", {{"WAYLAND_DISPLAY", "wayland-gone"}}},
        {"a compositor that crashed", {{"WAYLAND_DISPLAY", "wayland-crashed"}}},
        {"both gone", {{"DISPLAY", display}, {"WAYLAND_DISPLAY", "wayland-gone"}}},
        {"Wayland asked for, no compositor", {{"QT_QPA_PLATFORM", "wayland"}}},
        {"X11 asked for, no X server", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}}},
        {"Wayland asked for in capitals", {{"QT_QPA_PLATFORM", "Wayland"}}},
        {"X11 asked for in capitals", {{"QT_QPA_PLATFORM", "XCB"}, {"DISPLAY", display}}},
        {"a platform Qt does not know", {{"QT_QPA_PLATFORM", "nonesuch"}}},
        {"no display at all", {}},
    };
    int launch = 0;
    for (const auto& c : cases) {
        AppProcess::Environment environment = AppProcess::isolatedEnvironment(root.path());
        environment.insert(c.session.begin(), c.session.end());
        const std::string output = root.file("app" + std::to_string(++launch));
        AppProcess app(environment, {}, output);
        EXPECT_TRUE(eventually([&] { return helper.run({"status"}).status == 0; }))
            << c.name << ": " << readFile(output + ".stderr");
        EXPECT_TRUE(app.running()) << c.name;
        const Errors errors = errorsOf(output);
        // The one note is all the app says: nothing of Qt's about the offscreen platform.
        ASSERT_EQ(errors.notes.size(), 1u) << c.name;
        EXPECT_NE(errors.notes[0].find("offscreen platform"), std::string::npos) << errors.notes[0];
        EXPECT_EQ(errors.lines, 1) << c.name << ": " << readFile(output + ".stderr");
        app.stop();
    }
}

// A stopped X server takes the connection and never answers: the app does not wait for it.
TEST_F(DisplayFallbackEndToEndTest, AStoppedXServerDoesNotHoldUpTheStart) {
    XServer xServer(root.file("xvfb"));
    xServer.stop();
    AppProcess::Environment environment = AppProcess::isolatedEnvironment(root.path());
    environment["DISPLAY"] = xServer.display();
    const std::string output = root.file("app");
    AppProcess app(environment, {}, output);
    EXPECT_TRUE(eventually([&] { return helper.run({"status"}).status == 0; }))
        << readFile(output + ".stderr");
    const Errors errors = errorsOf(output);
    ASSERT_EQ(errors.notes.size(), 1u) << readFile(output + ".stderr");
    EXPECT_NE(errors.notes[0].find("no X server answers at DISPLAY=" + xServer.display()),
              std::string::npos)
        << errors.notes[0];
}

// Under X without a session bus the app starts no bus of its own (libdbus would autolaunch one
// through dbus-launch, and it would outlive the app).
TEST_F(DisplayFallbackEndToEndTest, NoBusIsStartedWhereThereIsNone) {
    XServer xServer(root.file("xvfb"));
    AppProcess::Environment environment = AppProcess::isolatedEnvironment(root.path());
    environment["DISPLAY"] = xServer.display();
    const std::string output = root.file("app");
    {
        AppProcess app(environment, {}, output);
        ASSERT_TRUE(eventually([&] { return helper.run({"status"}).status == 0; }))
            << readFile(output + ".stderr");
        EXPECT_TRUE(errorsOf(output).notes.empty()) << readFile(output + ".stderr");
        EXPECT_EQ(helper.run({"app", "settings"}).status, 0);
        app.stop();
    }
    const std::vector<std::string> left = stopProcessesOf(environment["HOME"]);
    EXPECT_TRUE(left.empty()) << left.front();
}
