#include "App/DisplayPlatform.h"

#include "ScopedEnv.h"
#include "TemporaryFolder.h"
#include "UnixSocketFile.h"

#include <gtest/gtest.h>

namespace {

// What a machine offers, and how often the X server was asked.
struct Machine {
    bool xcbPlugin = true;
    bool waylandPlugin = true;
    bool xServer = false;
    bool compositor = false;
    int xQuestions = 0;

    DisplayPlatform::Probes probes() {
        return {[this] {
                    ++xQuestions;
                    return xServer;
                },
                [this] { return compositor; },
                [this](const QString& key) {
                    return key == QLatin1String("xcb") ? xcbPlugin : waylandPlugin;
                }};
    }
};

TEST(DisplayPlatform, PicksAPlatformItCanReach) {
    const QString offscreen = QStringLiteral("running without windows on the offscreen platform.");
    const struct {
        const char* name;
        DisplayPlatform::Session session;
        Machine machine;
        QString platform;
        QString note;
    } cases[] = {
        {"X11", {{}, ":0", {}}, {.xServer = true}, "xcb", {}},
        {"Wayland with XWayland: X11 places the windows",
         {{}, ":0", "wayland-0"},
         {.xServer = true, .compositor = true},
         "xcb",
         {}},
        {"Wayland alone", {{}, {}, "wayland-0"}, {.compositor = true}, "wayland", {}},
        {"Wayland without qt6-wayland but with XWayland",
         {{}, ":0", "wayland-0"},
         {.waylandPlugin = false, .xServer = true, .compositor = true},
         "xcb",
         {}},
        {"Wayland without qt6-wayland",
         {{}, {}, "wayland-0"},
         {.waylandPlugin = false, .compositor = true},
         "offscreen",
         "Qt's Wayland platform plugin is not installed (package qt6-wayland); " + offscreen},
        {"an X server that is gone",
         {{}, ":9", {}},
         {},
         "offscreen",
         "no X server answers at DISPLAY=:9; " + offscreen},
        {"an X server that is gone, Wayland answering",
         {{}, ":9", "wayland-1"},
         {.compositor = true},
         "wayland",
         "no X server answers at DISPLAY=:9; using Wayland."},
        {"a Wayland socket that is gone",
         {{}, {}, "wayland-9"},
         {},
         "offscreen",
         "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9; " + offscreen},
        {"no display",
         {},
         {},
         "offscreen",
         "no display found (DISPLAY and WAYLAND_DISPLAY are not set); " + offscreen},
        {"a platform without a display, as asked", {"offscreen", ":0", {}}, {}, "offscreen", {}},
        {"a requested platform that cannot be reached",
         {"wayland", ":0", {}},
         {.xServer = true},
         "xcb",
         "no Wayland compositor answers (WAYLAND_DISPLAY is not set); using X11."},
        {"a list Qt works through itself",
         {"wayland;xcb", ":0", {}},
         {.xServer = true},
         "wayland;xcb",
         {}},
    };
    for (auto c : cases) {
        const DisplayPlatform::Choice choice =
            DisplayPlatform::choose(c.session, c.machine.probes());
        EXPECT_EQ(choice.platform, c.platform) << c.name;
        EXPECT_EQ(choice.note, c.note) << c.name;
    }
}

TEST(DisplayPlatform, AsksNoXServerWithoutADisplay) {
    Machine machine{.compositor = true};
    DisplayPlatform::choose({{}, {}, QStringLiteral("wayland-0")}, machine.probes());
    EXPECT_EQ(machine.xQuestions, 0);
}

TEST(DisplayPlatform, ProbesTheMachine) {
    const DisplayPlatform::Probes probes = DisplayPlatform::systemProbes();
    EXPECT_TRUE(probes.pluginInstalled(QStringLiteral("offscreen")));
    EXPECT_FALSE(probes.pluginInstalled(QStringLiteral("no-such-platform")));

    TemporaryFolder runtime;
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path()};
    const UnixSocketFile compositor(runtime.file("compositor"));
    UnixSocketFile::leaveStale(runtime.file("crashed"));
    const struct {
        const char* display;
        bool answers;
    } sockets[] = {{"compositor", true},
                   {"crashed", false},
                   {"missing", false},
                   {nullptr, false}}; // "wayland-0", not there
    for (const auto& s : sockets) {
        ScopedEnv display{"WAYLAND_DISPLAY",
                          s.display ? std::optional<std::string>(s.display) : std::nullopt};
        EXPECT_EQ(probes.compositorAnswers(), s.answers) << (s.display ? s.display : "unset");
    }

    ScopedEnv display{"DISPLAY", ":4093"};
    EXPECT_FALSE(probes.xServerAnswers());
}

} // namespace
