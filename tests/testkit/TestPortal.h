#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QObject>

// The desktop portal's settings interface serving a table of values on a test bus, keyed
// "group/key" (e.g. "org.freedesktop.appearance/color-scheme").
class TestPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    TestPortal(QDBusConnection connection, QMap<QString, QVariant> values)
        : m_connection(std::move(connection)), m_values(std::move(values)) {
        m_connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::ExportAllSlots);
        m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // Stores the value and announces it as the portal does.
    void change(const QString& group, const QString& key, const QVariant& value) {
        m_values[group + '/' + key] = value;
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                 QStringLiteral("org.freedesktop.portal.Settings"),
                                                 QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_connection.send(signal);
    }

public slots:
    // Like the real portal: the value wrapped in a second variant, an error for unknown keys.
    QDBusVariant Read(const QString& group, const QString& key) {
        const auto found = m_values.constFind(group + '/' + key);
        if (found == m_values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }

private:
    QDBusConnection m_connection;
    QMap<QString, QVariant> m_values;
};
