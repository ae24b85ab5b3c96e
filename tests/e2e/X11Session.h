#pragma once

#include "AppProcess.h"
#include "TemporaryFolder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

// A private X server (Xvfb, 1280 × 720, on a display number it picks) with openbox managing it,
// and a connection to read window properties as a window manager or a panel would. Both stop
// at destruction.
class X11Session {
public:
    X11Session();

    // The DISPLAY value of the server, e.g. ":5".
    const std::string& display() const { return m_display; }

    xcb_atom_t atom(const char* name) const;
    // A property of 32-bit values (CARDINAL, ATOM, WINDOW); empty when the window has none.
    std::vector<std::uint32_t> values(xcb_window_t window, const char* name) const;
    std::string text(xcb_window_t window, const char* name) const;
    // The managed window whose WM_WINDOW_ROLE is `role`, if one is listed.
    std::optional<xcb_window_t> clientWithRole(const std::string& role) const;
    // Where the window is, in the root window's coordinates.
    struct Place {
        int x, y, width, height;
    };
    Place place(xcb_window_t window) const;
    xcb_window_t root() const { return m_root; }

private:
    using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;
    using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

    PropertyReply property(xcb_window_t window, const char* name, std::uint8_t format) const;

    // In this order, so that they end in the reverse one: the window manager, the connection,
    // the server.
    TemporaryFolder m_folder;
    std::unique_ptr<AppProcess> m_server;
    std::string m_display;
    Connection m_connection{nullptr, &xcb_disconnect};
    xcb_window_t m_root = 0;
    std::unique_ptr<AppProcess> m_windowManager;
};
