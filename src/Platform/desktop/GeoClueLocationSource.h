#pragma once

#include "Platform/LocationSource.h"

#include <QDBusConnection>
#include <QPointer>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

// One coarse fix from GeoClue2 through Qt Positioning. When GeoClue is not on the system bus (nor
// can be started there) every request is refused at once: Qt's plugin would otherwise wait out the
// whole timeout for a service that is not there. Without a positioning plugin it is unavailable.
class GeoClueLocationSource final : public LocationSource {
    Q_OBJECT
public:
    explicit GeoClueLocationSource(const QDBusConnection& systemBus, QObject* parent = nullptr);
    // The source of this computer, on its system bus.
    static LocationSource* onSystemBus(QObject* parent);

    void requestFix(std::chrono::milliseconds timeout) override;
    void stop() override;

private:
    bool serviceIsPresent() const;
    void failSoon(Failure failure);
    QGeoPositionInfoSource* positions();
    void positionUpdated(const QGeoPositionInfo& info);

    QDBusConnection m_systemBus;
    QPointer<QGeoPositionInfoSource> m_positions;
};
