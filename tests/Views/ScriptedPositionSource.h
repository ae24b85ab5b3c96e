/*
 * A position source that produces nothing on its own: no last position, no error, and start, stop
 * and request do nothing. A test drives it through deliver, which emits a fix at the given
 * coordinates with the current UTC time, and refuse, which emits the given error.
 */
#pragma once

#include <QDateTime>
#include <QGeoPositionInfoSource>

// A position source the test answers by hand: a fix or an error.
class ScriptedPositionSource : public QGeoPositionInfoSource {
public:
    explicit ScriptedPositionSource(QObject* parent) : QGeoPositionInfoSource(parent) {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override {}

    void deliver(double latitude, double longitude) {
        QGeoPositionInfo info(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc());
        // Horizontal accuracy of 1000, in metres as Qt defines it.
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 1000);
        emit positionUpdated(info);
    }
    void refuse(Error error) { emit errorOccurred(error); }
};
