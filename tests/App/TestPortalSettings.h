/*
 * A fake desktop portal settings service that answers Read only for the appearance color-scheme
 * and announces changes with SettingChanged. The constructor exports it at the portal's path and
 * name on the given connection. change() then updates the stored value and broadcasts it.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

// The desktop portal's settings interface with one value, the appearance color-scheme.
class TestPortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    TestPortalSettings(QDBusConnection connection, uint colorScheme)
        : m_connection(std::move(connection)), m_colorScheme(colorScheme) {
        // ExportAllSlots exposes Read as the interface's only method.
        m_connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::ExportAllSlots);
        m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    void change(uint colorScheme) {
        // The value is stored before the signal is sent, so a client that reads again on the
        // signal sees the new value.
        m_colorScheme = colorScheme;
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                 QStringLiteral("org.freedesktop.portal.Settings"),
                                                 QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(colorScheme));
        m_connection.send(signal);
    }

public slots:
    // Like the real portal, the value comes wrapped in a second variant.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            // Any other group or key gets an empty variant back.
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_colorScheme)));
    }

private:
    QDBusConnection m_connection;
    uint m_colorScheme;
};
