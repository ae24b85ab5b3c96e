#pragma once

#include "Platform/LocationSource.h"

#include <QDateTime>

// A location source the test answers by hand: the service's acceptance, a fix (of a given age and
// accuracy) or a failure.
class ScriptedLocationSource : public LocationSource {
public:
    using LocationSource::LocationSource;

    void requestFix() override { ++requests; }
    void stop() override { ++stops; }

    void accept() { emit accepted(); }
    void deliver(double latitude, double longitude, qint64 ageMs = 0, double accuracy = 1000) {
        emit fixed(
            {latitude, longitude, QDateTime::currentDateTimeUtc().addMSecs(-ageMs), accuracy});
    }
    void refuse(Failure failure) { emit failed(failure); }

    int requests = 0;
    int stops = 0;
};
