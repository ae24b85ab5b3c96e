/*
 * Tests how DisplayPlatform::choose picks a Qt platform from the session (the requested platform,
 * DISPLAY, WAYLAND_DISPLAY) and from three probes: does an X server answer, does a compositor
 * answer, is a plugin installed. The result is the platform string plus a note that explains any
 * fallback. Machine fakes the probes for the table of cases; the last test runs systemProbes
 * against real sockets: AnsweringServer stands in for a live compositor, and StoppedXServer
 * accepts connections but never replies.
 */
#include "App/DisplayPlatform.h"

#include "ScopedEnv.h"
#include "TemporaryFolder.h"
#include "UnixSocketFile.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// What a machine offers, and how often the X server was asked.
struct Machine {
    bool xcbPlugin = true;
    bool waylandPlugin = true;
    bool xServer = false;
    bool compositor = false;
    // Counts the X probe's calls, so a test can show choose does not ask for an X server when
    // DISPLAY is unset.
    int xQuestions = 0;
    QStringList otherPlugins{"offscreen", "minimal", "vnc"};

    // The lambdas capture this, so the Machine must outlive the Probes they return.
    DisplayPlatform::Probes probes() {
        return {[this] {
                    ++xQuestions;
                    return xServer;
                },
                [this] { return compositor; },
                [this](const QString& key) {
                    if (key == QLatin1String("xcb"))
                        return xcbPlugin;
                    // Any key starting with "wayland" shares this one flag, so every Wayland
                    // plugin variant is present or absent together.
                    if (key.startsWith(QLatin1String("wayland")))
                        return waylandPlugin;
                    return otherPlugins.contains(key);
                }};
    }
};

// A display server that answers every request with a byte, on a thread of its own.
class AnsweringServer {
public:
    explicit AnsweringServer(const std::string& path)
        : m_listener(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most sun_path minus one bytes, so the zero-filled last byte always ends the
        // path; a longer path would be cut short.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0)
            throw std::runtime_error("cannot listen at " + path);
        m_thread = std::thread([this] {
            // The loop ends once the destructor's shutdown makes accept fail.
            for (int client; (client = ::accept(m_listener, nullptr, nullptr)) >= 0;) {
                char request[64];
                // Reads one request of up to 64 bytes, answers a single byte, then closes the
                // connection.
                if (::read(client, request, sizeof request) > 0)
                    (void)::write(client, "!", 1);
                ::close(client);
            }
        });
    }
    ~AnsweringServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

private:
    int m_listener;
    std::thread m_thread;
};

// An X server that takes connections and never answers, as a stopped one does: at its abstract
// socket and at its TCP port on 127.0.0.1.
class StoppedXServer {
public:
    StoppedXServer() {
        // Tries display numbers 4400 to 4499 until both the abstract socket and the TCP port are
        // free; for 4400 that is ":4400" and port 10400.
        for (m_number = 4400; m_number < 4500; ++m_number) {
            if (listenAt(m_local, abstractAddress(), AF_UNIX) &&
                listenAt(m_tcp, tcpAddress(), AF_INET))
                return;
        }
        throw std::runtime_error("no display number free for a stopped X server");
    }
    ~StoppedXServer() {
        ::close(m_local);
        ::close(m_tcp);
    }
    std::string display() const { return ":" + std::to_string(m_number); }
    std::string tcpDisplay() const { return "127.0.0.1:" + std::to_string(m_number); }

private:
    using Address = std::pair<sockaddr_storage, socklen_t>;
    Address abstractAddress() const {
        // The name mirrors the usual X socket path, but no file is made: the leading zero byte
        // written below makes it abstract.
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(m_number);
        Address address{};
        auto& local = reinterpret_cast<sockaddr_un&>(address.first);
        local.sun_family = AF_UNIX;
        // Copying from sun_path + 1 leaves the first byte zero, and the length counts that byte
        // plus the name with no terminator, so "/tmp/.X11-unix/X4400" gives offsetof plus 21.
        name.copy(local.sun_path + 1, sizeof local.sun_path - 2);
        address.second = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        return address;
    }
    Address tcpAddress() const {
        Address address{};
        auto& inet = reinterpret_cast<sockaddr_in&>(address.first);
        inet.sin_family = AF_INET;
        // X servers listen on TCP port 6000 plus the display number.
        inet.sin_port = htons(static_cast<std::uint16_t>(6000 + m_number));
        inet.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.second = sizeof inet;
        return address;
    }
    // A fresh socket listening at `address`; false, with none kept, when it is taken.
    static bool listenAt(int& listener, const Address& address, int family) {
        // Closes the socket from the previous number's attempt, so a retry never leaks one.
        if (listener >= 0)
            ::close(listener);
        listener = ::socket(family, SOCK_STREAM, 0);
        // Nothing ever accepts here, so connections queue up and get no reply, as with a stopped
        // server.
        return ::bind(listener, reinterpret_cast<const sockaddr*>(&address.first),
                      address.second) == 0 &&
               ::listen(listener, 4) == 0;
    }

    int m_local = -1;
    int m_tcp = -1;
    int m_number = 0;
};

TEST(DisplayPlatform, PicksAPlatformItCanReach) {
    // Every fallback to offscreen ends its note with this sentence, so the cases below build their
    // expected notes from it.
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
        {"a list: the entries that answer, for Qt to work through",
         {"wayland;nonesuch;xcb;offscreen", ":0", {}},
         {.xServer = true},
         "xcb;offscreen",
         {}},
        // Qt matches platform names ignoring case.
        {"Wayland asked for in capitals, no compositor",
         {"Wayland", ":0", {}},
         {.xServer = true},
         "xcb",
         "no Wayland compositor answers (WAYLAND_DISPLAY is not set); using X11."},
        {"XCB asked for, no X server",
         {"XCB", ":9", {}},
         {},
         "offscreen",
         "no X server answers at DISPLAY=:9; " + offscreen},
        {"XCB asked for, answering", {"XCB", ":0", {}}, {.xServer = true}, "XCB", {}},
        {"Offscreen asked for", {"Offscreen", ":0", {}}, {}, "Offscreen", {}},
        {"a platform Qt has no plugin for",
         {"nonesuch", ":0", {}},
         {.xServer = true},
         "xcb",
         "Qt has no platform plugin named \"nonesuch\"; using X11."},
        {"a platform Qt has no plugin for, no display",
         {"NoneSuch:option=1", {}, {}},
         {},
         "offscreen",
         "Qt has no platform plugin named \"nonesuch\"; no display found (DISPLAY and "
         "WAYLAND_DISPLAY are not set); " +
             offscreen},
    };
    // Each case is copied because probes() is not a const member and cases is a const array.
    for (auto c : cases) {
        const DisplayPlatform::Choice choice =
            DisplayPlatform::choose(c.session, c.machine.probes());
        EXPECT_EQ(choice.platform, c.platform) << c.name;
        EXPECT_EQ(choice.note, c.note) << c.name;
    }
}

TEST(DisplayPlatform, AsksNoXServerWithoutADisplay) {
    // DISPLAY is empty, so even with a compositor the X probe must stay uncalled.
    Machine machine{.compositor = true};
    DisplayPlatform::choose({{}, {}, QStringLiteral("wayland-0")}, machine.probes());
    EXPECT_EQ(machine.xQuestions, 0);
}

// A display server that takes the connection but never answers (stopped) is not waited for: the
// probe comes back, saying no.
TEST(DisplayPlatform, ProbesTheMachine) {
    const DisplayPlatform::Probes probes = DisplayPlatform::systemProbes();
    EXPECT_TRUE(probes.pluginInstalled(QStringLiteral("offscreen")));
    // Plugin lookup must ignore case, as Qt does when it matches platform names.
    EXPECT_TRUE(probes.pluginInstalled(QStringLiteral("OffScreen")));
    EXPECT_FALSE(probes.pluginInstalled(QStringLiteral("no-such-platform")));

    TemporaryFolder runtime;
    // Points XDG_RUNTIME_DIR at the temporary folder, so the bare WAYLAND_DISPLAY names below are
    // looked up inside it.
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path()};
    const AnsweringServer compositor(runtime.file("compositor"));
    const UnixSocketFile stopped(runtime.file("stopped"));
    // The stopped and stale sockets must both read as not answering, and neither may keep the
    // probe waiting.
    UnixSocketFile::leaveStale(runtime.file("crashed"));
    const struct {
        const char* display;
        bool answers;
    } sockets[] = {{"compositor", true},
                   {"stopped", false},
                   {"crashed", false},
                   {"missing", false},
                   {nullptr, false}}; // "wayland-0", not there
    for (const auto& s : sockets) {
        ScopedEnv display{"WAYLAND_DISPLAY",
                          s.display ? std::optional<std::string>(s.display) : std::nullopt};
        EXPECT_EQ(probes.compositorAnswers(), s.answers) << (s.display ? s.display : "unset");
    }

    const StoppedXServer xServer;
    for (const std::string& name : {std::string(":4093"), xServer.display(),
                                    "unix" + xServer.display() + ".0", xServer.tcpDisplay()}) {
        ScopedEnv display{"DISPLAY", name};
        EXPECT_FALSE(probes.xServerAnswers()) << name;
    }
}

} // namespace
