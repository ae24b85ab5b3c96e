/*
 * Stands in for a positioning service. A test calls deliver() or refuse(), which emit the source's
 * signals at once, and reads requests and stops to see what the code under test asked for.
 */
#pragma once

#include <QDateTime>
#include <QGeoPositionInfoSource>

// A position source the test answers by hand: a fix (of a given age and accuracy) or an error.
class ScriptedPositionSource : public QGeoPositionInfoSource {
public:
    explicit ScriptedPositionSource(QObject* parent) : QGeoPositionInfoSource(parent) {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    // Starting updates produces nothing; positions come only from deliver().
    void startUpdates() override {}
    void stopUpdates() override { ++stops; }
    void requestUpdate(int) override { ++requests; }

    void deliver(double latitude, double longitude, qint64 ageMs = 0, double accuracy = 1000) {
        QGeoPositionInfo info(QGeoCoordinate(latitude, longitude),
                              QDateTime::currentDateTimeUtc().addMSecs(-ageMs));
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
        emit positionUpdated(info);
    }
    void refuse(Error error) { emit errorOccurred(error); }

    int requests = 0;
    int stops = 0;
};
