#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QList>
#include <QObject>

// Records every signal of one interface that reaches a connection, from any sender, as a panel
// host would receive them.
class BusSignalRecorder : public QObject {
    Q_OBJECT
public:
    BusSignalRecorder(QDBusConnection connection, const QString& interface,
                      const QStringList& members)
        : m_connection(std::move(connection)) {
        for (const QString& member : members) {
            m_connection.connect(QString(), QString(), interface, member, this,
                                 SLOT(record(QDBusMessage)));
        }
        // The bus learns of the match rules from messages that nothing waits for: a signal sent
        // on another connection right after this could pass them and be lost. The bus answers
        // a connection's calls in order, so once this call is answered the rules are in place.
        m_connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }

    QList<QDBusMessage> received;

    QList<QDBusMessage> named(const QString& member) const {
        QList<QDBusMessage> found;
        for (const QDBusMessage& message : received) {
            if (message.member() == member) {
                found << message;
            }
        }
        return found;
    }

public slots:
    void record(const QDBusMessage& message) { received << message; }

private:
    QDBusConnection m_connection;
};
