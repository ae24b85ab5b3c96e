#pragma once

#include "CityEntry.h"
#include "Platform/LocationSource.h"
#include "ZoneSearchResult.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The one-time lookup of the city this computer is in: one coarse position fix, resolved offline
// to the nearest catalogue city. Publishes the city as a search row, or one of six messages.
class CurrentCityLocation : public QObject {
    Q_OBJECT
public:
    // Makes the position source on the first find(); without one, find() says that location is
    // unavailable.
    using SourceFactory = LocationSource::Factory;
    // Runs an action once after a delay unless the returned handle is released first.
    using Schedule =
        std::function<std::shared_ptr<void>(std::chrono::milliseconds, std::function<void()>)>;

    static constexpr std::chrono::milliseconds timeoutDelay{35'000};
    static const QString accessOffMessage;
    static const QString unavailableMessage;
    static const QString notFoundMessage;
    static const QString cityNotFoundMessage;
    static const QString noTimeZoneMessage;

    // The Schedule of the event loop: a precise single-shot QTimer, running until released.
    static std::shared_ptr<void> eventLoopTimer(std::chrono::milliseconds delay,
                                                std::function<void()> action);

    // Timed by the event loop, resolved against the city catalogue.
    explicit CurrentCityLocation(SourceFactory sources, QObject* parent = nullptr);
    // An empty `schedule` is the event loop's timers; a null `cities` the city catalogue.
    CurrentCityLocation(SourceFactory sources, Schedule schedule, const QList<CityEntry>* cities,
                        QObject* parent = nullptr);
    ~CurrentCityLocation() override;

    bool isLoading() const { return m_isLoading; }
    const std::optional<ZoneSearchResult>& result() const { return m_result; }
    const std::optional<QString>& message() const { return m_message; }

    void find();
    void cancel();

signals:
    void isLoadingChanged();
    void resultChanged();
    void messageChanged();

private:
    void accepted();
    void positionUpdated(const LocationSource::Fix& fix);
    void failed(LocationSource::Failure failure);
    void resolve(double latitude, double longitude);
    void finish(const QString& city, const QString& identifier);
    void fail(const QString& message);
    void setLoading(bool loading);
    void setResult(std::optional<ZoneSearchResult> result);
    void setMessage(std::optional<QString> message);

    SourceFactory m_sources;
    Schedule m_schedule;
    const QList<CityEntry>* m_cities;
    QPointer<LocationSource> m_source;
    std::shared_ptr<void> m_timeout;
    bool m_isLoading = false;
    bool m_timeoutStarted = false;
    std::optional<ZoneSearchResult> m_result;
    std::optional<QString> m_message;
};
