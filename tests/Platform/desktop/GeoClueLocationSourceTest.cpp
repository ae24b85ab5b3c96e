#include "Platform/desktop/GeoClueLocationSource.h"

#include "DBusDaemon.h"
#include "Model/CurrentCityLocation.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A private bus standing in for the system bus, with no location service on it.
class GeoClueLocationSourceTest : public ::testing::Test {
protected:
    ~GeoClueLocationSourceTest() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("system"));
    }

    QDBusConnection systemBus() {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon.address()),
                                             QStringLiteral("system"));
    }

    DBusDaemon daemon;
};

TEST_F(GeoClueLocationSourceTest, WithoutGeoClueEveryRequestIsRefusedAtOnce) {
    const struct {
        const char* name;
        QDBusConnection bus;
    } cases[] = {
        {"a system bus without GeoClue", systemBus()},
        {"no system bus", QDBusConnection(QStringLiteral("quorvel-no-bus"))},
    };
    for (const auto& c : cases) {
        GeoClueLocationSource source(c.bus);
        QSignalSpy failed(&source, &LocationSource::failed);
        QSignalSpy fixed(&source, &LocationSource::fixed);
        source.requestFix(std::chrono::minutes(1));
        EXPECT_TRUE(failed.isEmpty()) << c.name << ": the answer comes after the request returns";
        ASSERT_TRUE(failed.wait(10'000)) << c.name;
        EXPECT_EQ(failed.count(), 1) << c.name;
        EXPECT_EQ(failed.at(0).at(0).value<LocationSource::Failure>(),
                  LocationSource::Failure::refused)
            << c.name;
        EXPECT_TRUE(fixed.isEmpty()) << c.name;
    }
}

// The lookup ends with the location-off message without waiting out its time-out: the schedule
// here never fires, so only the source's own answer can end it.
TEST_F(GeoClueLocationSourceTest, LookupEndsWithTheLocationOffMessage) {
    QDBusConnection bus = systemBus();
    CurrentCityLocation location(
        [&bus](QObject* parent) { return new GeoClueLocationSource(bus, parent); },
        [](std::chrono::milliseconds, std::function<void()>) { return std::shared_ptr<void>(); },
        nullptr);
    QSignalSpy message(&location, &CurrentCityLocation::messageChanged);
    location.find();
    EXPECT_TRUE(location.isLoading());
    ASSERT_TRUE(message.wait(10'000));
    EXPECT_FALSE(location.isLoading());
    EXPECT_EQ(location.message(), std::optional(CurrentCityLocation::accessOffMessage));
}

} // namespace
