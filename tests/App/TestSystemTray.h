#pragma once

#include "App/SystemTray.h"

// An XEmbed tray that the test puts up and takes down (the real one needs an X server).
class TestSystemTray : public SystemTray {
    Q_OBJECT
public:
    bool available() const override { return m_available; }

    void setAvailable(bool available) {
        m_available = available;
        emit availabilityChanged();
    }

private:
    bool m_available = false;
};
