#pragma once

#include <QDBusConnection>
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
