#pragma once

#include "Platform/LocationSource.h"

#include <QDBusConnection>
#include <QString>
#include <functional>

class QDBusObjectPath;

// One coarse fix from GeoClue2 on the system bus. GeoClue answers the client's Start only once
// the desktop's agent has asked the user for permission, so that answer is what accepted()
// reports; the wait for it has no time limit. No GeoClue on the bus (nor one that can be
// started) means no location service.
class GeoClueLocationSource final : public LocationSource {
    Q_OBJECT
public:
    explicit GeoClueLocationSource(const QDBusConnection& systemBus, QObject* parent = nullptr);
    // The source of this computer, on its system bus.
    static LocationSource* onSystemBus(QObject* parent);

    void requestFix() override;
    void stop() override;

private slots:
    void locationUpdated(const QDBusObjectPath& previous, const QDBusObjectPath& current);

private:
    using Answer = std::function<void(const QDBusMessage& reply)>;

    void clientMade(const QDBusMessage& reply, quint64 request);
    void startClient(quint64 request);
    void clientStarted(const QDBusMessage& reply, quint64 request);
    void readLocation(const QString& path);
    void call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments, int timeout, Answer answer);
    void setClientProperty(const QString& name, const QVariant& value);
    void fail(const QDBusMessage& error, quint64 request);

    QDBusConnection m_bus;
    // The object path GeoClue gave this connection's client; empty until the first request.
    QString m_client;
    // Bumped by every request and every stop, so an answer to an earlier one is dropped.
    quint64 m_request = 0;
    bool m_locating = false;
};
