/*
 * Writes window-management hints through Qt's own XCB connection: a strut that reserves a window's
 * top area, a reduced WM_PROTOCOLS list, and a probe for _NET_WORKAREA on the root window. Every
 * entry point fetches the connection first and returns early when Qt is not running on X11, so
 * callers need no platform check.
 */
#include "X11DockWindow.h"

#include "Xcb.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <iterator>

namespace {
using Xcb::internAtom;

xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Only the first screen of the setup is used; with no screens at all the property is asked of
    // XCB_NONE.
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_NONE);
}

// _NET_WM_STRUT_PARTIAL's values: left, right, top, bottom, then the start and end of each
// edge's span (left_start_y … bottom_end_x). The first four are _NET_WM_STRUT.
struct Strut {
    static constexpr int top = 2;
    static constexpr int topStartX = 8;
    static constexpr int topEndX = 9;
    quint32 values[12];
};

// Only the top edge is reserved and every other value stays zero. E.g. a place at x 100 to 499 and
// y 0 to 23 gives top 24, start 100 and end 499; negative coordinates clamp to 0 because the
// values are unsigned.
Strut topStrut(const QRect& place) {
    Strut strut{};
    strut.values[Strut::top] = quint32(std::max(0, place.bottom() + 1));
    strut.values[Strut::topStartX] = quint32(std::max(0, place.left()));
    strut.values[Strut::topEndX] = quint32(std::max(0, place.right()));
    return strut;
}
} // namespace

namespace X11DockWindow {

bool workAreaKnown() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return false;
    }
    const xcb_atom_t workArea = internAtom(connection, "_NET_WORKAREA");
    if (workArea == XCB_ATOM_NONE) {
        return false;
    }
    // Asks for four 32-bit values, the x, y, width and height of the first work area; the answer
    // counts only with format 32 and at least 16 bytes of value.
    const auto reply = Xcb::owned(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, false, rootWindow(connection), workArea,
                                                XCB_ATOM_CARDINAL, 0, 4),
                               nullptr));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 16;
}

void reserveTop(QWindow& window, const QRect& place) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return;
    }
    const Strut strut = topStrut(place);
    const auto id = xcb_window_t(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        internAtom(connection, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut.values);
    // The first four values of the same array form the older _NET_WM_STRUT, so one buffer serves
    // both properties.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        internAtom(connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut.values);
    xcb_flush(connection);
}

void refuseFocus(QWindow& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return;
    }
    // Replaces the whole list with just these two, so WM_TAKE_FOCUS is absent from it; the flush
    // sends the change at once.
    const xcb_atom_t protocols[] = {internAtom(connection, "WM_DELETE_WINDOW"),
                                    internAtom(connection, "_NET_WM_PING")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                        internAtom(connection, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32,
                        std::size(protocols), protocols);
    xcb_flush(connection);
}

} // namespace X11DockWindow
