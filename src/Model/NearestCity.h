#pragma once

#include "CityEntry.h"

#include <QList>
#include <optional>

// Offline reverse geocoding: the catalogue city nearest to a position, by great-circle distance.
namespace NearestCity {
constexpr double maximumDistanceKm = 300.0;

double distanceKm(double latitudeA, double longitudeA, double latitudeB, double longitudeB);
// The nearest city within `maximumDistanceKm`, or no value.
std::optional<CityEntry> find(double latitude, double longitude, const QList<CityEntry>& cities);
} // namespace NearestCity
