#pragma once

#include <QObject>

// Whether the desktop offers a system tray that embeds icons (the XEmbed tray of older panels
// and of `trayer`), followed while the app runs.
class SystemTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool available() const = 0;

signals:
    void availabilityChanged();
};
