/*
 * Starts an Xvfb server and an openbox window manager as child processes, connects to the display
 * over XCB, and answers the tests' queries about that display. The constructor must start them in
 * order: the display number read back from Xvfb names the connection and the DISPLAY given to
 * openbox, and openbox's readiness is checked on that connection's root window. The query helpers
 * build on one another: atom interns a name, property fetches a reply and filters it by format,
 * and values and text decode its bytes, which clientWithRole and place use.
 */
#include "X11Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {
// XCB replies are malloc'd, so each is paired with std::free.
template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// Returns an empty string when the file is missing or still empty, which the caller treats as not
// ready.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}
} // namespace

X11Session::X11Session() {
    // Xvfb writes the display number it chose to the descriptor -displayfd names, once it serves.
    m_server =
        std::make_unique<AppProcess>(AppProcess::Environment{{"PATH", "/usr/bin:/bin"}},
                                     std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                                              "1280x720x24", "-nolisten", "tcp"},
                                     m_folder.file("xvfb"), "/usr/bin/Xvfb");
    // Polls until xvfb.stdout has a first line; if eventually gives up, line stays empty and the
    // check below throws.
    const std::string number = [&] {
        std::string line;
        eventually([&] { return !(line = firstLine(m_folder.file("xvfb.stdout"))).empty(); });
        return line;
    }();
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start (is it installed? scripts/bootstrap)");
    }
    // For example, a first line of "99" gives ":99".
    m_display = ":" + number;
    m_connection.reset(xcb_connect(m_display.c_str(), nullptr));
    if (xcb_connection_has_error(m_connection.get())) {
        throw std::runtime_error("cannot connect to Xvfb at " + m_display);
    }
    // Only the first screen's root window is used.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;

    m_windowManager = std::make_unique<AppProcess>(
        AppProcess::Environment{
            {"PATH", "/usr/bin:/bin"}, {"DISPLAY", m_display}, {"HOME", m_folder.path()}},
        std::vector<std::string>{}, m_folder.file("openbox"), "/usr/bin/openbox");
    // openbox names its check window before it handles requests to show windows, and drops
    // the ones that come while it starts: it is ready once it manages a window of the test's.
    const xcb_window_t probe = xcb_generate_id(m_connection.get());
    xcb_create_window(m_connection.get(), XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The map request is resent on every attempt, since openbox drops those that arrive while it
    // starts.
    const bool managed = eventually([&] {
        xcb_map_window(m_connection.get(), probe);
        xcb_flush(m_connection.get());
        const auto clients = values(m_root, "_NET_CLIENT_LIST");
        return std::find(clients.begin(), clients.end(), probe) != clients.end();
    });
    xcb_destroy_window(m_connection.get(), probe);
    xcb_flush(m_connection.get());
    if (!managed) {
        throw std::runtime_error("openbox did not start (is it installed? scripts/bootstrap)");
    }
}

xcb_atom_t X11Session::atom(const char* name) const {
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection.get(), xcb_intern_atom(m_connection.get(), false, std::strlen(name), name),
        nullptr));
    // A failed reply yields XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

X11Session::PropertyReply X11Session::property(xcb_window_t window, const char* name,
                                               std::uint8_t format) const {
    // Reads at most 1024 32-bit units (4096 bytes) of any type, so longer values come back cut
    // short.
    PropertyReply reply =
        owned(xcb_get_property_reply(m_connection.get(),
                                     xcb_get_property(m_connection.get(), false, window, atom(name),
                                                      XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                     nullptr));
    // A reply of another format, such as 8-bit text asked for as 32-bit values, becomes null, the
    // same as a missing property.
    return reply && reply->format == format ? std::move(reply) : PropertyReply(nullptr, &std::free);
}

std::vector<std::uint32_t> X11Session::values(xcb_window_t window, const char* name) const {
    const PropertyReply reply = property(window, name, 32);
    if (!reply) {
        return {};
    }
    const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes give three 32-bit values.
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

std::string X11Session::text(xcb_window_t window, const char* name) const {
    const PropertyReply reply = property(window, name, 8);
    if (!reply) {
        return {};
    }
    const auto* first = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // The string is built from the byte length, not by stopping at a NUL.
    return std::string(first, xcb_get_property_value_length(reply.get()));
}

std::optional<xcb_window_t> X11Session::clientWithRole(const std::string& role) const {
    for (const std::uint32_t client : values(m_root, "_NET_CLIENT_LIST")) {
        // A client without WM_WINDOW_ROLE reads as empty text, so an empty role matches the first
        // such client.
        if (text(client, "WM_WINDOW_ROLE") == role) {
            return client;
        }
    }
    return std::nullopt;
}

X11Session::Place X11Session::place(xcb_window_t window) const {
    const auto geometry = owned(xcb_get_geometry_reply(
        m_connection.get(), xcb_get_geometry(m_connection.get(), window), nullptr));
    // Translating the window's (0,0) into root coordinates gives its position on the screen,
    // whereas the geometry's x and y are relative to its parent.
    const auto origin = owned(xcb_translate_coordinates_reply(
        m_connection.get(), xcb_translate_coordinates(m_connection.get(), window, m_root, 0, 0),
        nullptr));
    if (!geometry || !origin) {
        // If either query fails, for example on a destroyed window, a value-initialised Place is
        // returned.
        return {};
    }
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}
