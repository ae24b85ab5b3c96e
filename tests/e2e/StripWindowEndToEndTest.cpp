#include "AppProcess.h"
#include "DBusDaemon.h"
#include "TemporaryFolder.h"
#include "X11Session.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

// The strip on an X11 desktop without any tray (openbox alone), as the user meets it: the app's
// own process on a real X server with a real window manager, read from outside through the
// properties the window manager and panels read.
namespace {
// Bounds only a failure: a loaded machine may take long to start the app.
constexpr std::chrono::seconds appStart{60};
} // namespace

TEST(StripWindowEndToEndTest, OnX11TheStripIsADockThatReservesItsPlace) {
    X11Session x11;
    DBusDaemon bus;
    TemporaryFolder root;
    AppProcess::Environment environment = AppProcess::isolatedEnvironment(root.path());
    environment["DISPLAY"] = x11.display();
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    AppProcess app(environment, {}, root.file("app"));

    // Reserved from the top edge down to the strip's lower edge, across the strip's width only.
    // The strip may still change its width while the first times arrive: wait for the two to
    // agree.
    const auto strutFor = [](const X11Session::Place& place) {
        const auto bottom = std::uint32_t(place.y + place.height);
        return std::vector<std::uint32_t>{0,
                                          0,
                                          bottom,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          std::uint32_t(place.x),
                                          std::uint32_t(place.x + place.width - 1),
                                          0,
                                          0};
    };
    std::optional<xcb_window_t> strip;
    X11Session::Place place{};
    std::vector<std::uint32_t> strut;
    ASSERT_TRUE(eventually(
        [&] {
            strip = x11.clientWithRole("status-strip");
            if (!strip) {
                return false;
            }
            place = x11.place(*strip);
            strut = x11.values(*strip, "_NET_WM_STRUT_PARTIAL");
            return strut == strutFor(place);
        },
        appStart))
        << "strip found: " << strip.has_value() << ", strut values: " << strut.size()
        << ", app running: " << app.running() << ", its errors: " << [&] {
               std::ifstream in(root.file("app.stderr"));
               return std::string(std::istreambuf_iterator<char>(in), {});
           }();

    EXPECT_EQ(x11.values(*strip, "_NET_WM_WINDOW_TYPE").at(0),
              x11.atom("_NET_WM_WINDOW_TYPE_DOCK"));
    EXPECT_EQ(place.x + place.width, 1280) << "at the right edge";
    EXPECT_EQ(place.y, 0) << "at the top";
    const std::uint32_t bottom = strut[2];
    EXPECT_EQ(x11.values(*strip, "_NET_WM_STRUT"), (std::vector<std::uint32_t>{0, 0, bottom, 0}));
    // The window manager leaves it out of the area windows may cover (a maximised window's title
    // bar starts below it), and the strip stays where it is rather than moving below its own
    // reservation.
    EXPECT_TRUE(eventually(
        [&] {
            const auto area = x11.values(x11.root(), "_NET_WORKAREA");
            return area.size() >= 4 && area[1] == bottom;
        },
        appStart));
    EXPECT_EQ(x11.place(*strip).y, 0);
}
