#include "GeoClueLocationSource.h"

#include <QDBusConnectionInterface>
#include <QGeoPositionInfoSource>
#include <QMetaObject>

namespace {
const QString geoClueService = QStringLiteral("org.freedesktop.GeoClue2");
} // namespace

GeoClueLocationSource::GeoClueLocationSource(const QDBusConnection& systemBus, QObject* parent)
    : LocationSource(parent), m_systemBus(systemBus) {}

LocationSource* GeoClueLocationSource::onSystemBus(QObject* parent) {
    return new GeoClueLocationSource(QDBusConnection::systemBus(), parent);
}

void GeoClueLocationSource::requestFix(std::chrono::milliseconds timeout) {
    if (!serviceIsPresent()) {
        failSoon(Failure::refused);
        return;
    }
    if (QGeoPositionInfoSource* source = positions())
        source->requestUpdate(int(timeout.count()));
    else
        failSoon(Failure::unavailable);
}

// Queued, so the caller has finished starting the request before it hears the answer.
void GeoClueLocationSource::failSoon(Failure failure) {
    QMetaObject::invokeMethod(
        this, [this, failure] { emit failed(failure); }, Qt::QueuedConnection);
}

void GeoClueLocationSource::stop() {
    if (m_positions)
        m_positions->stopUpdates();
}

bool GeoClueLocationSource::serviceIsPresent() const {
    const QDBusConnectionInterface* bus = m_systemBus.interface();
    if (!m_systemBus.isConnected() || !bus)
        return false;
    if (bus->isServiceRegistered(geoClueService))
        return true;
    const QDBusMessage activatable = m_systemBus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    return activatable.arguments().value(0).toStringList().contains(geoClueService);
}

QGeoPositionInfoSource* GeoClueLocationSource::positions() {
    if (m_positions)
        return m_positions;
    // GeoClue refuses a client that does not name its desktop entry.
    m_positions = QGeoPositionInfoSource::createDefaultSource(
        {{QStringLiteral("desktopId"), QStringLiteral("dev.tessom.quorvel")}}, this);
    if (!m_positions)
        return nullptr;
    m_positions->setPreferredPositioningMethods(
        QGeoPositionInfoSource::NonSatellitePositioningMethods);
    connect(m_positions, &QGeoPositionInfoSource::positionUpdated, this,
            &GeoClueLocationSource::positionUpdated);
    connect(m_positions, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                emit failed(error == QGeoPositionInfoSource::AccessError ? Failure::refused
                                                                         : Failure::lost);
            });
    return m_positions;
}

void GeoClueLocationSource::positionUpdated(const QGeoPositionInfo& info) {
    if (!info.isValid())
        return;
    Fix fix{info.coordinate().latitude(), info.coordinate().longitude(), info.timestamp(), {}};
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    emit fixed(fix);
}
