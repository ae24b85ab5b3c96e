/*
 * Tests the great-circle distance in kilometres and the choice of the closest city within a limit
 * that lies between 299.1 and 300.2 km.
 */
#include "Model/NearestCity.h"

#include <gtest/gtest.h>

namespace {

TEST(NearestCity, GreatCircleDistances) {
    // Known distances, within a kilometre.
    EXPECT_NEAR(NearestCity::distanceKm(59.3293, 18.0686, 59.8586, 17.6389), 64.0, 1.0);
    EXPECT_NEAR(NearestCity::distanceKm(51.5074, -0.1278, 40.7128, -74.0060), 5570.0, 10.0);
    // Longitudes 179.9 and -179.9 are 0.2 degrees apart across the date line, about 22 km at the
    // equator, not the long way round.
    EXPECT_NEAR(NearestCity::distanceKm(0, 179.9, 0, -179.9), 22.2, 0.5) << "across the date line";
    EXPECT_DOUBLE_EQ(NearestCity::distanceKm(10, 10, 10, 10), 0.0);
}

TEST(NearestCity, PicksTheClosestWithinTheLimit) {
    const QList<CityEntry> cities = {
        {"Far", "Etc/A", "X", 0.0, 2.7},    // about 300.2 km east of the origin
        {"Edge", "Etc/B", "X", 0.0, -2.69}, // about 299.1 km west
        {"Near", "Etc/C", "X", 1.0, 0.0},
    };
    EXPECT_EQ(NearestCity::find(0.0, 0.0, cities)->name(), "Near");
    EXPECT_EQ(NearestCity::find(0.0, 0.0, cities.mid(0, 2))->name(), "Edge");
    // With only the city beyond the limit, or with no cities, find returns nothing.
    EXPECT_FALSE(NearestCity::find(0.0, 0.0, cities.mid(0, 1)));
    EXPECT_FALSE(NearestCity::find(0.0, 0.0, {}));
}

} // namespace
