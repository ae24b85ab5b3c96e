#include "CurrentCityLocation.h"

#include "CityCatalog.h"
#include "NearestCity.h"
#include "Platform/TimeZone.h"
#include "ZoneLabel.h"

#include <QDateTime>
#include <QTimer>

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

QGeoPositionInfoSource* defaultSource(QObject* parent) {
    // GeoClue refuses a client that does not name its desktop entry.
    return QGeoPositionInfoSource::createDefaultSource(
        {{QStringLiteral("desktopId"), QStringLiteral("dev.tessom.quorvel")}}, parent);
}

std::shared_ptr<void> singleShot(std::chrono::milliseconds delay, std::function<void()> action) {
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(action));
    timer->start(delay);
    return timer;
}

bool isUsableFix(const QGeoPositionInfo& info) {
    if (!info.isValid() || !info.timestamp().isValid())
        return false;
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy) &&
        info.attribute(QGeoPositionInfo::HorizontalAccuracy) < 0)
        return false;
    const qint64 age = info.timestamp().msecsTo(QDateTime::currentDateTimeUtc());
    return std::abs(age) < maximumFixAgeMs;
}

} // namespace

CurrentCityLocation::CurrentCityLocation(QObject* parent)
    : CurrentCityLocation(defaultSource, singleShot, nullptr, parent) {}

CurrentCityLocation::CurrentCityLocation(SourceFactory sources, Schedule schedule,
                                         const QList<CityEntry>* cities, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_schedule(std::move(schedule)),
      m_cities(cities) {}

CurrentCityLocation::~CurrentCityLocation() = default;

void CurrentCityLocation::find() {
    if (m_isLoading)
        return;
    setResult(std::nullopt);
    setMessage(std::nullopt);
    setLoading(true);
    if (!m_source) {
        m_source = m_sources(this);
        if (!m_source) {
            fail(unavailableMessage);
            return;
        }
        m_source->setPreferredPositioningMethods(
            QGeoPositionInfoSource::NonSatellitePositioningMethods);
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                &CurrentCityLocation::positionUpdated);
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                &CurrentCityLocation::failed);
    }
    m_requestedFix = false;
    requestFix();
}

void CurrentCityLocation::requestFix() {
    if (m_requestedFix)
        return;
    m_requestedFix = true;
    QPointer<CurrentCityLocation> self(this);
    m_timeout = m_schedule(timeoutDelay, [self] {
        if (self)
            self->fail(notFoundMessage);
    });
    m_source->requestUpdate(int(timeoutDelay.count()));
}

void CurrentCityLocation::cancel() {
    setLoading(false);
    m_requestedFix = false;
    if (m_source)
        m_source->stopUpdates();
    m_timeout.reset();
}

void CurrentCityLocation::positionUpdated(const QGeoPositionInfo& info) {
    if (!m_isLoading || !isUsableFix(info))
        return;
    m_source->stopUpdates();
    resolve(info.coordinate());
}

void CurrentCityLocation::failed(QGeoPositionInfoSource::Error error) {
    if (!m_isLoading)
        return;
    fail(error == QGeoPositionInfoSource::AccessError ? accessOffMessage : notFoundMessage);
}

void CurrentCityLocation::resolve(const QGeoCoordinate& coordinate) {
    if (!coordinate.isValid()) {
        fail(cityNotFoundMessage);
        return;
    }
    const QList<CityEntry>& cities = m_cities ? *m_cities : CityCatalog::shared();
    const std::optional<CityEntry> city =
        NearestCity::find(coordinate.latitude(), coordinate.longitude(), cities);
    if (!city) {
        fail(noTimeZoneMessage);
        return;
    }
    const QString name =
        city->name().isEmpty() ? ZoneLabel::cityName(city->identifier()) : city->name();
    finish(name, city->identifier());
}

void CurrentCityLocation::finish(const QString& city, const QString& identifier) {
    if (!TimeZone::named(identifier)) {
        fail(noTimeZoneMessage);
        return;
    }
    cancel();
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
