#include "AppProcess.h"
#include "HelperProcess.h"
#include "TemporaryFolder.h"
#include "UnixSocketFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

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
        std::istringstream errors(readFile(output + ".stderr"));
        int notes = 0;
        for (std::string line; std::getline(errors, line);) {
            if (line.rfind("Quorvel: ", 0) == 0) {
                ++notes;
                EXPECT_NE(line.find("offscreen platform"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(notes, 1) << c.name;
        app.stop();
    }
}
