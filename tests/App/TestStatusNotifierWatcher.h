#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

// The panel side of the status item: a StatusNotifierWatcher that records who registered. It
// owns the watcher's name while it lives; `hostRegistered` false plays a watcher whose panel has
// not registered its host yet. `itemsToDrop` plays GNOME's watcher while the shell starts: it
// accepts that many registrations, then drops the item and says so; `itemsToLose` accepts that
// many without ever listing the item (dropped before the answer).
class TestStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems MEMBER registeredItems)
public:
    explicit TestStatusNotifierWatcher(QDBusConnection connection, bool hostRegistered = true)
        : m_connection(std::move(connection)), m_hostRegistered(hostRegistered) {
        m_connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllProperties |
                                        QDBusConnection::ExportAllSignals);
        // A watcher that starts while another runs takes the name over, as a restarted panel does.
        m_connection.interface()->registerService(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                  QDBusConnectionInterface::ReplaceExistingService,
                                                  QDBusConnectionInterface::AllowReplacement);
    }
    ~TestStatusNotifierWatcher() override {
        m_connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    bool isHostRegistered() const { return m_hostRegistered; }
    int protocolVersion() const { return 0; }

    void registerHost() {
        m_hostRegistered = true;
        emit StatusNotifierHostRegistered();
    }

    QStringList registeredItems;
    int itemsToDrop = 0;
    int itemsToLose = 0;

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        if (itemsToLose > 0) {
            --itemsToLose;
            return;
        }
        registeredItems << service;
        if (itemsToDrop > 0) {
            --itemsToDrop;
            // After the answer, as the panel finds out only while it sets the item up.
            QMetaObject::invokeMethod(
                this,
                [this, service] {
                    registeredItems.removeAll(service);
                    emit StatusNotifierItemUnregistered(service);
                },
                Qt::QueuedConnection);
        }
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierItemUnregistered(const QString& service);

private:
    QDBusConnection m_connection;
    bool m_hostRegistered;
};
