#pragma once

#include "SystemTray.h"

#include <QAbstractNativeEventFilter>
#include <cstdint>

struct xcb_connection_t;

// The X11 system tray: the owner of the _NET_SYSTEM_TRAY_S<screen> selection. A new tray
// announces itself with a MANAGER message on the root window; a tray that goes destroys its
// window. Both arrive as events, so nothing is polled. Never available on other platforms.
class XEmbedSystemTray : public SystemTray, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XEmbedSystemTray(QObject* parent = nullptr);
    ~XEmbedSystemTray() override;

    bool available() const override { return m_trayWindow != 0; }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void lookUp();
    std::uint32_t internAtom(const char* name) const;
    void addEventMask(std::uint32_t window, std::uint32_t mask) const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_selection = 0;
    std::uint32_t m_manager = 0;
    std::uint32_t m_trayWindow = 0;
};
