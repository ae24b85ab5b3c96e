#include "XEmbedSystemTray.h"

#include "Xcb.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {
using Xcb::owned;

// The screen DISPLAY names (":0.1" is screen 1); the first one when it names none.
int screenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) {
        return 0;
    }
    std::free(host);
    return screen;
}
} // namespace

XEmbedSystemTray::XEmbedSystemTray(QObject* parent) : SystemTray(parent) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        return;
    }
    m_connection = x11->connection();
    const int screen = screenNumber();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int skip = screen; skip > 0 && screens.rem > 1; --skip) {
        xcb_screen_next(&screens);
    }
    m_selection =
        internAtom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
    m_manager = internAtom("MANAGER");
    // A new tray sends its MANAGER message to the root window with the structure-notify mask.
    addEventMask(screens.data->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    lookUp();
}

XEmbedSystemTray::~XEmbedSystemTray() {
    if (m_connection) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

std::uint32_t XEmbedSystemTray::internAtom(const char* name) const {
    return Xcb::internAtom(m_connection, name);
}

// Event masks are per client and window: add to what this connection (Qt's) already asked for.
void XEmbedSystemTray::addEventMask(std::uint32_t window, std::uint32_t mask) const {
    const auto attributes = owned(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (!attributes) {
        return;
    }
    const std::uint32_t value = attributes->your_event_mask | mask;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &value);
    xcb_flush(m_connection);
}

void XEmbedSystemTray::lookUp() {
    const bool wasAvailable = available();
    const auto owner = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    m_trayWindow = owner ? owner->owner : 0;
    if (m_trayWindow != 0) {
        // Its destruction is how the tray's end shows.
        addEventMask(m_trayWindow, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
    if (available() != wasAvailable) {
        emit availabilityChanged();
    }
}

bool XEmbedSystemTray::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->type == m_manager && client->data.data32[1] == m_selection) {
            lookUp();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_trayWindow &&
            m_trayWindow != 0) {
            // The server has already given the selection up with the window.
            lookUp();
        }
        break;
    default:
        break;
    }
    return false;
}
