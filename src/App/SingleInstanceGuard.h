#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// One running app per user. The first launch listens on a local socket; a later launch hands its
// arguments to it ("reopen") and ends. Each side ignores a peer of another user.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceGuard(QString serverName = standardServerName(),
                                 QObject* parent = nullptr);

    // In the user's runtime folder; empty when there is none. A fixed name in a folder others can
    // write to would let them claim it first.
    static QString standardServerName();

    // True when this process is the running app from now on; false when another instance took
    // the arguments over. With an empty server name every launch runs on its own.
    bool claim(const QStringList& arguments);

signals:
    void reopenRequested(const QStringList& arguments);

private:
    bool handOver(const QStringList& arguments) const;
    void listen();
    void receive(class QLocalSocket* socket);

    QString m_serverName;
    QLocalServer m_server;
};
