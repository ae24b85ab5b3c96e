/*
 * Finds the device's location through GeoClue on the system bus, as a fix coarse enough for a time
 * zone. A request asks the manager for a client once, subscribes to its LocationUpdated signal,
 * sets its DesktopId and accuracy level, then starts it; a started client's current location is
 * read at once, and later updates are read as they arrive. Each request gets a new number in
 * `m_request`, and every answer carries the number it was sent with, so answers for a stopped or
 * superseded request are dropped. A failure clears the client so the next request starts over with
 * GetClient.
 */
#include "GeoClueLocationSource.h"

#include "Platform/DesktopEntry.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMetaObject>
#include <limits>

namespace {
const QString service = QStringLiteral("org.freedesktop.GeoClue2");
const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString locationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// GeoClue's accuracy level for a city: the coarse fix a time zone needs.
constexpr uint cityAccuracyLevel = 4;
// -1 lets Qt use its default reply timeout.
constexpr int defaultTimeout = -1;
// Start is answered after the user has answered the desktop's permission prompt.
constexpr int noTimeout = std::numeric_limits<int>::max();

// Access denial means the user refused; a missing service or bus means GeoClue is not there; any
// other error, such as a timeout, counts as the fix being lost.
LocationSource::Failure failureOf(const QDBusError& error) {
    switch (error.type()) {
    case QDBusError::AccessDenied:
        return LocationSource::Failure::refused;
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
        return LocationSource::Failure::unavailable;
    default:
        break;
    }
    // The bus could not start GeoClue (not installed, or it failed to run).
    if (error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return LocationSource::Failure::unavailable;
    return LocationSource::Failure::lost;
}

// GeoClue's timestamp is (seconds, microseconds) since the epoch; zero when it did not say.
QDateTime timestampOf(const QVariant& value) {
    quint64 seconds = 0;
    quint64 microseconds = 0;
    if (value.canConvert<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        argument.beginStructure();
        argument >> seconds >> microseconds;
        argument.endStructure();
    }
    // A zero timestamp gives the current time rather than the epoch.
    if (seconds == 0 && microseconds == 0)
        return QDateTime::currentDateTimeUtc();
    // Microseconds are cut to whole milliseconds: (12 s, 345'678 µs) gives 12'345 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds) * 1000 + qint64(microseconds / 1000),
                                          Qt::UTC);
}
} // namespace

GeoClueLocationSource::GeoClueLocationSource(const QDBusConnection& systemBus, QObject* parent)
    : LocationSource(parent), m_bus(systemBus) {}

LocationSource* GeoClueLocationSource::onSystemBus(QObject* parent) {
    return new GeoClueLocationSource(QDBusConnection::systemBus(), parent);
}

void GeoClueLocationSource::requestFix() {
    // Raising the number makes every answer still under way for an earlier request stale.
    const quint64 request = ++m_request;
    m_locating = true;
    // The client from an earlier request is reused, skipping GetClient.
    if (!m_client.isEmpty()) {
        startClient(request);
        return;
    }
    call(managerPath, managerInterface, QStringLiteral("GetClient"), {}, defaultTimeout,
         [this, request](const QDBusMessage& reply) { clientMade(reply, request); });
}

void GeoClueLocationSource::stop() {
    if (!m_locating)
        return;
    m_locating = false;
    // Raising the number drops answers to calls already sent, including a pending GetClient, whose
    // clientMade then does not start the client.
    ++m_request;
    if (!m_client.isEmpty())
        call(m_client, clientInterface, QStringLiteral("Stop"), {}, defaultTimeout, {});
}

void GeoClueLocationSource::clientMade(const QDBusMessage& reply, quint64 request) {
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fail(reply, request);
        return;
    }
    // The client is recorded and set up even when the request is stale, so a later request can
    // reuse it.
    m_client = reply.arguments().value(0).value<QDBusObjectPath>().path();
    m_bus.connect(service, m_client, clientInterface, QStringLiteral("LocationUpdated"), this,
                  SLOT(locationUpdated(QDBusObjectPath, QDBusObjectPath)));
    // GeoClue refuses a client that does not name its desktop entry.
    setClientProperty(QStringLiteral("DesktopId"), DesktopEntry::name);
    setClientProperty(QStringLiteral("RequestedAccuracyLevel"), cityAccuracyLevel);
    // The property calls go out on the same connection before Start, so GeoClue has them when it
    // starts the client.
    if (request == m_request)
        startClient(request);
}

void GeoClueLocationSource::startClient(quint64 request) {
    call(m_client, clientInterface, QStringLiteral("Start"), {}, noTimeout,
         [this, request](const QDBusMessage& reply) { clientStarted(reply, request); });
}

void GeoClueLocationSource::clientStarted(const QDBusMessage& reply, quint64 request) {
    const bool started = reply.type() == QDBusMessage::ReplyMessage;
    // An answer for an earlier request: a newer request has its own Start under way, or the lookup
    // was stopped.
    if (request != m_request) {
        // Permission came after the lookup ended: GeoClue must not go on locating for it.
        if (started && !m_locating)
            call(m_client, clientInterface, QStringLiteral("Stop"), {}, defaultTimeout, {});
        return;
    }
    if (!started) {
        fail(reply, request);
        return;
    }
    emit accepted();
    // A client GeoClue had already located answers with the location it holds.
    call(m_client, propertiesInterface, QStringLiteral("Get"),
         {clientInterface, QStringLiteral("Location")}, defaultTimeout,
         [this, request](const QDBusMessage& answer) {
             // An empty path or "/" means the client holds no location yet; the LocationUpdated
             // signal brings it instead.
             const QString path = answer.arguments()
                                      .value(0)
                                      .value<QDBusVariant>()
                                      .variant()
                                      .value<QDBusObjectPath>()
                                      .path();
             if (request == m_request && !path.isEmpty() && path != QLatin1String("/"))
                 readLocation(path);
         });
}

void GeoClueLocationSource::locationUpdated(const QDBusObjectPath&,
                                            const QDBusObjectPath& current) {
    // Updates that arrive after stop() or a failure are ignored.
    if (m_locating)
        readLocation(current.path());
}

void GeoClueLocationSource::readLocation(const QString& path) {
    // The number is taken now, so a reply that comes after stop() or a newer request is dropped.
    const quint64 request = m_request;
    call(path, propertiesInterface, QStringLiteral("GetAll"), {locationInterface}, defaultTimeout,
         [this, request](const QDBusMessage& reply) {
             if (request != m_request || reply.type() != QDBusMessage::ReplyMessage)
                 return;
             const auto properties =
                 qdbus_cast<QVariantMap>(reply.arguments().value(0).value<QDBusArgument>());
             Fix fix{properties.value(QStringLiteral("Latitude")).toDouble(),
                     properties.value(QStringLiteral("Longitude")).toDouble(),
                     timestampOf(properties.value(QStringLiteral("Timestamp"))),
                     {}};
             // Without Accuracy the fix keeps its default horizontal accuracy.
             if (properties.contains(QStringLiteral("Accuracy")))
                 fix.horizontalAccuracy = properties.value(QStringLiteral("Accuracy")).toDouble();
             emit fixed(fix);
         });
}

void GeoClueLocationSource::setClientProperty(const QString& name, const QVariant& value) {
    call(m_client, propertiesInterface, QStringLiteral("Set"),
         {clientInterface, name, QVariant::fromValue(QDBusVariant(value))}, defaultTimeout, {});
}

// Every answer arrives from the event loop, so the caller has finished its request first.
void GeoClueLocationSource::call(const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments, int timeout,
                                 Answer answer) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Without a system bus Qt's pending call would never finish.
    const QDBusPendingCall sent =
        m_bus.isConnected()
            ? m_bus.asyncCall(message, timeout)
            : QDBusPendingCall::fromError(QDBusError(QDBusError::Disconnected, QString()));
    // The watcher belongs to the source, so a source destroyed first takes pending calls with it
    // and no answer runs on it.
    auto* pending = new QDBusPendingCallWatcher(sent, this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* watcher) {
                watcher->deleteLater();
                // Fire-and-forget calls such as Set and Stop pass no answer; their replies, errors
                // included, are discarded.
                if (answer)
                    answer(watcher->reply());
            });
}

void GeoClueLocationSource::fail(const QDBusMessage& error, quint64 request) {
    // A failure of an earlier request neither stops the current one nor is reported.
    if (request != m_request)
        return;
    m_locating = false;
    // A GeoClue that restarted has forgotten the client: the next request asks for a new one.
    m_client.clear();
    emit failed(failureOf(QDBusError(error)));
}
