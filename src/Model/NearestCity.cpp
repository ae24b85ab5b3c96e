/*
 * Finds the catalogue city nearest a position with the haversine formula on a spherical Earth,
 * keeping the earliest city at the smallest distance that does not exceed the cap.
 */
#include "NearestCity.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double earthRadiusKm = 6371.0088;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
} // namespace

namespace NearestCity {

double distanceKm(double latitudeA, double longitudeA, double latitudeB, double longitudeB) {
    const double dLat = radians(latitudeB - latitudeA);
    const double dLon = radians(longitudeB - longitudeA);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(latitudeA)) * std::cos(radians(latitudeB)) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Clamping sqrt(h) to 1 keeps asin inside its domain when rounding pushes h just past 1 for
    // nearly antipodal points.
    return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

std::optional<CityEntry> find(double latitude, double longitude, const QList<CityEntry>& cities) {
    const CityEntry* nearest = nullptr;
    double nearestKm = maximumDistanceKm;
    for (const CityEntry& city : cities) {
        const double km = distanceKm(latitude, longitude, city.latitude(), city.longitude());
        // Strict less-than keeps the earlier of two equally near cities. The second clause lets a
        // city exactly maximumDistanceKm away count while nothing nearer has been found.
        if (km < nearestKm || (!nearest && km == nearestKm)) {
            nearest = &city;
            nearestKm = km;
        }
    }
    if (!nearest)
        return std::nullopt;
    return *nearest;
}

} // namespace NearestCity
