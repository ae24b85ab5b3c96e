/*
 * Runs GeoClueLocationSource against objects that serve GeoClue's Manager, Client and Location
 * interfaces on a private test bus, so each test decides when the permission answer and the
 * location arrive. startGeoClue exports the three objects and claims the GeoClue service name, and
 * tests that skip it see a bus without GeoClue. The manager hands every caller the one client
 * path. FakeGeoClueClient holds each Start call without a reply until allow or deny answers it.
 * moveTo then emits LocationUpdated, and the tests expect the source to read the Location object's
 * properties into a Fix.
 */
#include "Platform/desktop/GeoClueLocationSource.h"

#include "Model/CurrentCityLocation.h"
#include "TestBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The only path GetClient hands out and where client is registered, so every source on the bus
// talks to the same client object.
const QString clientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
// Where location is registered; the client's Location property points here only after moveTo or a
// direct assignment.
const QString locationPath = QStringLiteral("/org/freedesktop/GeoClue2/Location/1");

} // namespace

// GeoClue's (seconds, microseconds) timestamp.
struct GeoClueTimestamp {
    quint64 seconds = 0;
    quint64 microseconds = 0;
    bool operator==(const GeoClueTimestamp&) const = default;
};
// Lets the Timestamp property be held in a QVariant; the test fixture's qDBusRegisterMetaType call
// adds the D-Bus marshalling on top of this.
Q_DECLARE_METATYPE(GeoClueTimestamp)

QDBusArgument& operator<<(QDBusArgument& argument, const GeoClueTimestamp& timestamp) {
    // Marshals the timestamp as one D-Bus structure of two unsigned 64-bit integers; operator>>
    // must read the fields in the same order, seconds first.
    argument.beginStructure();
    argument << timestamp.seconds << timestamp.microseconds;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, GeoClueTimestamp& timestamp) {
    argument.beginStructure();
    argument >> timestamp.seconds >> timestamp.microseconds;
    argument.endStructure();
    return argument;
}

namespace {

// Exported with ExportAllProperties, so each Q_PROPERTY is readable over D-Bus; the defaults below
// are the values the tests compare with the Fix.
class FakeGeoClueLocation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Location")
    Q_PROPERTY(double Latitude MEMBER latitude)
    Q_PROPERTY(double Longitude MEMBER longitude)
    Q_PROPERTY(double Accuracy MEMBER accuracy)
    Q_PROPERTY(GeoClueTimestamp Timestamp MEMBER timestamp)
public:
    double latitude = 59.33;
    double longitude = 18.07;
    double accuracy = 2500;
    // 1'700'000'000 s and 250'000 µs; the tests expect the Fix at 1'700'000'000'250 ms, that is
    // seconds × 1000 plus microseconds / 1000.
    GeoClueTimestamp timestamp{1'700'000'000, 250'000};
};

// The client GeoClue makes for the app. Start is answered only when the test says the user has
// answered the desktop's permission prompt.
class FakeGeoClueClient : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Client")
    Q_PROPERTY(QString DesktopId MEMBER desktopId)
    Q_PROPERTY(uint RequestedAccuracyLevel MEMBER accuracyLevel)
    Q_PROPERTY(QDBusObjectPath Location MEMBER location)
public:
    // Answers the held Start with an empty success reply on the connection it came in on;
    // std::exchange also clears pendingStart, so asked() turns false.
    void allow() { answering.send(std::exchange(pendingStart, {}).createReply()); }
    // Answers the held Start with an AccessDenied error, which RefusedWhenTheUserSaysNo expects
    // the source to report as Failure::refused.
    void deny() {
        answering.send(std::exchange(pendingStart, {})
                           .createErrorReply(QDBusError::AccessDenied,
                                             QStringLiteral("'dev.tessom.quorvel' disallowed")));
    }
    // Swaps in the new path and emits LocationUpdated with the old and new paths; ExportAllSignals
    // puts the signal on the bus.
    void moveTo(const QString& path) {
        const QDBusObjectPath previous = std::exchange(location, QDBusObjectPath(path));
        emit LocationUpdated(previous, location);
    }
    // True only between Start arriving and allow or deny, since pendingStart is otherwise a
    // default message, not a method call.
    bool asked() const { return pendingStart.type() == QDBusMessage::MethodCallMessage; }

    QString desktopId;
    uint accuracyLevel = 0;
    // While this stays "/", the first test expects no fix until moveTo;
    // AClientAlreadyLocatedAnswersAtOnce sets it before the request.
    QDBusObjectPath location{QStringLiteral("/")};
    // Counts Stop calls; the tests wait for it to reach 1, or 2 when permission comes after a
    // stop.
    int stops = 0;

public slots:
    void Start() {
        // Stops QtDBus from replying when the slot returns. message() and connection() are valid
        // only during this call, so both are copied for allow or deny to use later.
        setDelayedReply(true);
        pendingStart = message();
        answering = connection();
    }
    void Stop() { ++stops; }

signals:
    void LocationUpdated(const QDBusObjectPath& previous, const QDBusObjectPath& current);

private:
    QDBusMessage pendingStart;
    // Built from an empty name, so it is not connected until Start stores the real connection.
    QDBusConnection answering{QString()};
};

class FakeGeoClueManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Manager")
public slots:
    QDBusObjectPath GetClient() { return QDBusObjectPath(clientPath); }
};

// A private bus standing in for the system bus; GeoClue is on it only once startGeoClue() ran.
class GeoClueLocationSourceTest : public ::testing::Test {
protected:
    // Registers the timestamp's D-Bus marshalling before any property read; without it the
    // Timestamp property could not be sent.
    GeoClueLocationSourceTest() { qDBusRegisterMetaType<GeoClueTimestamp>(); }

    // Registers the objects before claiming the service name, so a caller that already sees the
    // name also finds the objects.
    void startGeoClue() {
        QDBusConnection service = bus.connect(QStringLiteral("geoclue"));
        const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                              QDBusConnection::ExportAllProperties;
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/GeoClue2/Manager"),
                                           &manager, exported));
        ASSERT_TRUE(service.registerObject(clientPath, &client, exported));
        ASSERT_TRUE(service.registerObject(locationPath, &location, exported));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.GeoClue2")));
    }

    // Starts a request and waits until GeoClue asks the user (Start arrived, not yet answered).
    void requestUntilAsked(GeoClueLocationSource& source) {
        source.requestFix();
        ASSERT_TRUE(waitUntil([&] { return client.asked(); }));
    }

    // Declared before bus and app, so these objects are destroyed after the connections they are
    // registered on.
    FakeGeoClueManager manager;
    FakeGeoClueClient client;
    FakeGeoClueLocation location;
    TestBus bus;
    // The connection the sources under test use as their system bus.
    QDBusConnection app = bus.connect(QStringLiteral("app"));
};

TEST_F(GeoClueLocationSourceTest, WithoutGeoClueThereIsNoLocationService) {
    // The first case is a working bus where startGeoClue was never called. The second is a
    // connection looked up by a name that was never connected.
    const struct {
        const char* name;
        QDBusConnection bus;
    } cases[] = {
        {"a system bus without GeoClue", app},
        {"no system bus", QDBusConnection(QStringLiteral("quorvel-no-bus"))},
    };
    for (const auto& c : cases) {
        GeoClueLocationSource source(c.bus);
        QSignalSpy failed(&source, &LocationSource::failed);
        source.requestFix();
        EXPECT_TRUE(failed.isEmpty()) << c.name << ": the answer comes after the request returns";
        // Spins the event loop until the asynchronous failure arrives, or 10 s pass.
        ASSERT_TRUE(failed.wait(10'000)) << c.name;
        EXPECT_EQ(failed.count(), 1) << c.name;
        EXPECT_EQ(failed.at(0).at(0).value<LocationSource::Failure>(),
                  LocationSource::Failure::unavailable)
            << c.name;
    }
}

// GeoClue answers Start only after the user answered the prompt: the request is accepted then,
// and not before, however long the prompt stays up.
TEST_F(GeoClueLocationSourceTest, AcceptedOnceTheUserAllowsItThenFixed) {
    startGeoClue();
    GeoClueLocationSource source(app);
    QSignalSpy accepted(&source, &LocationSource::accepted);
    QSignalSpy fixed(&source, &LocationSource::fixed);
    requestUntilAsked(source);
    EXPECT_EQ(client.desktopId, QStringLiteral("dev.tessom.quorvel"));
    EXPECT_EQ(client.accuracyLevel, 4U) << "city level";
    // Start is still unanswered, so nothing may be accepted yet.
    EXPECT_TRUE(accepted.isEmpty());

    client.allow();
    ASSERT_TRUE(accepted.wait(5000));
    // The source learns the location only from LocationUpdated here, because the client's Location
    // was "/" when Start was answered.
    client.moveTo(locationPath);
    ASSERT_TRUE(fixed.wait(5000));
    const auto fix = fixed.at(0).at(0).value<LocationSource::Fix>();
    EXPECT_DOUBLE_EQ(fix.latitude, 59.33);
    EXPECT_DOUBLE_EQ(fix.longitude, 18.07);
    EXPECT_EQ(fix.horizontalAccuracy, std::optional(2500.0));
    EXPECT_EQ(fix.timestamp, QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC));
    // Still one: the fix must not emit accepted a second time.
    EXPECT_EQ(accepted.count(), 1);

    source.stop();
    // stop must reach the client as a Stop call.
    EXPECT_TRUE(waitUntil([&] { return client.stops == 1; }));
}

TEST_F(GeoClueLocationSourceTest, AClientAlreadyLocatedAnswersAtOnce) {
    startGeoClue();
    // Set before the request, so once Start is answered the source is expected to read the
    // location without any LocationUpdated signal.
    client.location = QDBusObjectPath(locationPath);
    GeoClueLocationSource source(app);
    QSignalSpy fixed(&source, &LocationSource::fixed);
    requestUntilAsked(source);
    client.allow();
    ASSERT_TRUE(fixed.wait(5000));
    EXPECT_DOUBLE_EQ(fixed.at(0).at(0).value<LocationSource::Fix>().latitude, 59.33);
}

TEST_F(GeoClueLocationSourceTest, RefusedWhenTheUserSaysNo) {
    startGeoClue();
    GeoClueLocationSource source(app);
    QSignalSpy accepted(&source, &LocationSource::accepted);
    QSignalSpy failed(&source, &LocationSource::failed);
    requestUntilAsked(source);
    client.deny();
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.at(0).at(0).value<LocationSource::Failure>(),
              LocationSource::Failure::refused);
    EXPECT_TRUE(accepted.isEmpty());
}

// The user went back while the prompt was up and allowed it afterwards: GeoClue must not go on
// locating for a lookup that has ended.
TEST_F(GeoClueLocationSourceTest, PermissionAfterStopStopsTheClient) {
    startGeoClue();
    GeoClueLocationSource source(app);
    QSignalSpy accepted(&source, &LocationSource::accepted);
    requestUntilAsked(source);
    // Stopping while Start is unanswered already sends one Stop.
    source.stop();
    ASSERT_TRUE(waitUntil([&] { return client.stops == 1; }));
    client.allow();
    // The late success reply must make the source send a second Stop rather than go on to accept.
    EXPECT_TRUE(waitUntil([&] { return client.stops == 2; }));
    EXPECT_TRUE(accepted.isEmpty());
}

// The lookup ends with the "unavailable" message without waiting out a time-out: the schedule
// here never fires, so only the source's own answer can end it.
TEST_F(GeoClueLocationSourceTest, LookupWithoutGeoClueSaysLocationIsUnavailable) {
    // The second argument is a scheduler that returns an empty handle and never calls its
    // function, so no time-out can end the lookup.
    CurrentCityLocation lookup(
        [this](QObject* parent) { return new GeoClueLocationSource(app, parent); },
        [](std::chrono::milliseconds, std::function<void()>) { return std::shared_ptr<void>(); },
        nullptr);
    QSignalSpy message(&lookup, &CurrentCityLocation::messageChanged);
    lookup.find();
    // Still loading right after find, because the failure arrives asynchronously.
    EXPECT_TRUE(lookup.isLoading());
    ASSERT_TRUE(message.wait(10'000));
    EXPECT_FALSE(lookup.isLoading());
    EXPECT_EQ(lookup.message(), std::optional(CurrentCityLocation::unavailableMessage));
}

} // namespace

#include "GeoClueLocationSourceTest.moc"
