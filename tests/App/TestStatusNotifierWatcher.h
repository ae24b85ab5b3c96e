#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// The panel side of the status item: a StatusNotifierWatcher that records who registered.
class TestStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public:
    explicit TestStatusNotifierWatcher(QDBusConnection connection)
        : m_connection(std::move(connection)) {
        m_connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                    QDBusConnection::ExportAllSlots);
        m_connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    QStringList registeredItems;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { registeredItems << service; }

private:
    QDBusConnection m_connection;
};
