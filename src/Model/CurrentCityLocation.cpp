/*
 * Runs one lookup of the computer's city. find() clears the old result and message, makes the
 * location source once through the factory, connects its signals and asks for a fix. accepted
 * starts the time-out. A usable fix is resolved offline to the nearest catalogue city, and a real
 * zone identifier gives a search row. Any failure or the time-out goes through fail, which cancels
 * before setting a message. Every handler ignores signals while nothing is loading, and the
 * setters emit only on real changes.
 */
#include "CurrentCityLocation.h"

#include "CityCatalog.h"
#include "NearestCity.h"
#include "Platform/TimeZone.h"
#include "ZoneLabel.h"

#include <QDateTime>
#include <QTimer>
#include <cmath>

const QString CurrentCityLocation::accessOffMessage = QStringLiteral(
    "Location access is off. Allow Quorvel in the desktop's settings under Privacy > Location "
    "Services, or search for a city.");
const QString CurrentCityLocation::unavailableMessage =
    QStringLiteral("Location is unavailable. You can still search for a city.");
const QString CurrentCityLocation::notFoundMessage =
    QStringLiteral("Your location could not be found. You can still search for a city.");
const QString CurrentCityLocation::cityNotFoundMessage =
    QStringLiteral("Your city could not be found. You can still search for a city.");
const QString CurrentCityLocation::noTimeZoneMessage =
    QStringLiteral("No time zone was returned for this location. You can still search for a city.");

namespace {

constexpr qint64 maximumFixAgeMs = 120'000;

// A fix dated 180,000 ms from now, in either direction, is rejected; the source keeps running for
// a fresher one.
bool isUsableFix(const LocationSource::Fix& fix) {
    if (!fix.timestamp.isValid())
        return false;
    if (fix.horizontalAccuracy && *fix.horizontalAccuracy < 0)
        return false;
    const qint64 age = fix.timestamp.msecsTo(QDateTime::currentDateTimeUtc());
    return std::abs(age) < maximumFixAgeMs;
}

} // namespace

std::shared_ptr<void> CurrentCityLocation::eventLoopTimer(std::chrono::milliseconds delay,
                                                          std::function<void()> action) {
    // The handle owns the QTimer, so releasing it destroys the timer and the action never runs.
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    // A coarse timer of this length may fire half a second early; the time-out is promised.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(action));
    timer->start(delay);
    return timer;
}

CurrentCityLocation::CurrentCityLocation(SourceFactory sources, QObject* parent)
    : CurrentCityLocation(std::move(sources), eventLoopTimer, nullptr, parent) {}

CurrentCityLocation::CurrentCityLocation(SourceFactory sources, Schedule schedule,
                                         const QList<CityEntry>* cities, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)),
      m_schedule(schedule ? std::move(schedule) : eventLoopTimer), m_cities(cities) {}

CurrentCityLocation::~CurrentCityLocation() = default;

void CurrentCityLocation::find() {
    // A second find() while one is running is ignored rather than restarted.
    if (m_isLoading)
        return;
    setResult(std::nullopt);
    setMessage(std::nullopt);
    setLoading(true);
    if (!m_sources) {
        fail(unavailableMessage);
        return;
    }
    // The source is kept across lookups; because it is held by QPointer, a destroyed source reads
    // as null and the next find() makes another.
    if (!m_source) {
        m_source = m_sources(this);
        connect(m_source, &LocationSource::accepted, this, &CurrentCityLocation::accepted);
        connect(m_source, &LocationSource::fixed, this, &CurrentCityLocation::positionUpdated);
        connect(m_source, &LocationSource::failed, this, &CurrentCityLocation::failed);
    }
    m_source->requestFix();
}

// The time-out runs from the moment the service took the request: a permission prompt before
// that may take as long as the user needs.
void CurrentCityLocation::accepted() {
    // Only the first acceptance of a lookup starts the time-out; cancel() clears the flag for the
    // next one.
    if (!m_isLoading || m_timeoutStarted)
        return;
    m_timeoutStarted = true;
    // The guard makes the scheduled action a no-op once this object is destroyed.
    QPointer<CurrentCityLocation> self(this);
    m_timeout = m_schedule(timeoutDelay, [self] {
        if (self)
            self->fail(notFoundMessage);
    });
}

void CurrentCityLocation::cancel() {
    setLoading(false);
    m_timeoutStarted = false;
    if (m_source)
        m_source->stop();
    // Releasing the handle cancels a pending time-out, so it cannot fail a lookup that has already
    // finished.
    m_timeout.reset();
}

void CurrentCityLocation::positionUpdated(const LocationSource::Fix& fix) {
    if (!m_isLoading || !isUsableFix(fix))
        return;
    // Stopping after the first usable fix keeps later fixes from resolving again.
    m_source->stop();
    resolve(fix.latitude, fix.longitude);
}

void CurrentCityLocation::failed(LocationSource::Failure failure) {
    if (!m_isLoading)
        return;
    switch (failure) {
    case LocationSource::Failure::refused:
        fail(accessOffMessage);
        return;
    case LocationSource::Failure::unavailable:
        fail(unavailableMessage);
        return;
    // A lost fix falls through to the not-found message, like the time-out.
    case LocationSource::Failure::lost:
        break;
    }
    fail(notFoundMessage);
}

void CurrentCityLocation::resolve(double latitude, double longitude) {
    // A latitude of 91 or a NaN longitude reports that the city could not be found, without
    // searching.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 ||
        std::abs(longitude) > 180) {
        fail(cityNotFoundMessage);
        return;
    }
    // Tests pass their own list; otherwise the shared catalogue is used.
    const QList<CityEntry>& cities = m_cities ? *m_cities : CityCatalog::shared();
    const std::optional<CityEntry> city = NearestCity::find(latitude, longitude, cities);
    if (!city) {
        fail(noTimeZoneMessage);
        return;
    }
    // An entry with an empty name is named from its zone identifier through ZoneLabel.
    const QString name =
        city->name().isEmpty() ? ZoneLabel::cityName(city->identifier()) : city->name();
    finish(name, city->identifier());
}

void CurrentCityLocation::finish(const QString& city, const QString& identifier) {
    // A catalogue city whose identifier names no known zone is reported as having no time zone.
    if (!TimeZone::named(identifier)) {
        fail(noTimeZoneMessage);
        return;
    }
    // Cancelling first ends loading and stops the source before the result appears.
    cancel();
    // For "Europe/Paris", the row id is "location:Europe/Paris" and the subtitle is "Near you ·
    // Europe/Paris".
    setResult(ZoneSearchResult{QStringLiteral("location:") + identifier, city,
                               QStringLiteral("Near you \u00B7 ") + identifier, identifier});
}

// Every failure ends the lookup first, so observers see loading end before the message appears.
void CurrentCityLocation::fail(const QString& message) {
    cancel();
    setMessage(message);
}

void CurrentCityLocation::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void CurrentCityLocation::setResult(std::optional<ZoneSearchResult> result) {
    // Comparing first keeps repeated clears from emitting resultChanged.
    if (m_result == result)
        return;
    m_result = std::move(result);
    emit resultChanged();
}

void CurrentCityLocation::setMessage(std::optional<QString> message) {
    if (m_message == message)
        return;
    m_message = std::move(message);
    emit messageChanged();
}
