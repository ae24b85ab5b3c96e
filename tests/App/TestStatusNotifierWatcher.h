#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

// The panel side of the status item: a StatusNotifierWatcher that records who registered. It
// owns the watcher's name while it lives; `hostRegistered` false plays a watcher whose panel has
// not registered its host yet.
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

public slots:
    void RegisterStatusNotifierItem(const QString& service) { registeredItems << service; }

signals:
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_connection;
    bool m_hostRegistered;
};
