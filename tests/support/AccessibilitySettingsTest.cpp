/*
 * Tests that AccessibilitySettings reads increased contrast and reduced motion from a settings
 * portal on a private bus, and that it follows later changes. It also tests that every value stays
 * off when no portal answers. Each test gets its own bus daemon. The connection names are built
 * from the fixture's address, so no two fixtures share a named connection.
 */
#include "support/theme/AccessibilitySettings.h"

#include "DBusDaemon.h"
#include "TestPortal.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");

// A private session bus with one connection for the portal and one for the settings reader.
class AccessibilitySettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The objects that use the connections are destroyed first, and only then are the named
        // connections removed.
        settings.reset();
        portal.reset();
        QDBusConnection::disconnectFromBus(portalName);
        QDBusConnection::disconnectFromBus(readerName);
    }

    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon.address()), name);
    }

    void startPortal(QMap<QString, QVariant> values) {
        portal = std::make_unique<TestPortal>(connect(portalName), std::move(values));
    }

    // Reads, and waits until every answer of the portal has arrived.
    void startReader() {
        settings = std::make_unique<AccessibilitySettings>(connect(readerName));
        // This is a fixed 200 ms wait, not a condition, because the tests read values straight
        // after it.
        QTest::qWait(200);
    }

    DBusDaemon daemon;
    const QString portalName = QStringLiteral("portal-%1").arg(quintptr(this));
    const QString readerName = QStringLiteral("reader-%1").arg(quintptr(this));
    std::unique_ptr<TestPortal> portal;
    std::unique_ptr<AccessibilitySettings> settings;
};

TEST_F(AccessibilitySettingsTest, ReadsContrastAndAnimationsFromThePortal) {
    // contrast 1 and enable-animations false turn on increased contrast and reduced motion.
    // Transparency is given no value here and stays false.
    startPortal({{appearance + "/contrast", 1u}, {gnomeInterface + "/enable-animations", false}});
    startReader();
    EXPECT_TRUE(settings->increasedContrast());
    EXPECT_TRUE(settings->reduceMotion());
    EXPECT_FALSE(settings->reduceTransparency());
}

TEST_F(AccessibilitySettingsTest, FollowsTheDesktopsChanges) {
    startPortal({{appearance + "/contrast", 0u}, {gnomeInterface + "/enable-animations", true}});
    startReader();
    EXPECT_EQ(settings->values(), AccessibilitySettings::Values{});
    QSignalSpy changed(settings.get(), &AccessibilitySettings::changed);

    const struct {
        QString group, key;
        QVariant value;
        AccessibilitySettings::Values expected;
    } steps[] = {
        {appearance, "contrast", 1u, {.increasedContrast = true}},
        {gnomeInterface,
         "enable-animations",
         false,
         {.reduceMotion = true, .increasedContrast = true}},
        {appearance, "reduced-motion", 1u, {.reduceMotion = true, .increasedContrast = true}},
        {gnomeInterface,
         "enable-animations",
         true,
         {.reduceMotion = true, .increasedContrast = true}}, // the portal still asks for less
        {appearance, "reduced-motion", 0u, {.increasedContrast = true}},
        {appearance, "color-scheme", 1u, {.increasedContrast = true}}, // not ours
        {appearance, "contrast", 0u, {}},
    };
    int expectedSignals = 0;
    AccessibilitySettings::Values previous;
    for (const auto& step : steps) {
        SCOPED_TRACE((step.group + ' ' + step.key).toStdString());
        portal->change(step.group, step.key, step.value);
        // A changed signal is expected only when a step alters the values. For example,
        // enable-animations true leaves reduceMotion on while reduced-motion is still 1, so the
        // expected count stays the same.
        expectedSignals += step.expected == previous ? 0 : 1;
        previous = step.expected;
        EXPECT_TRUE(QTest::qWaitFor([&] { return settings->values() == step.expected; }));
        // This short wait lets any stray or duplicate changed signal arrive before the count is
        // compared.
        QTest::qWait(50);
        EXPECT_EQ(changed.count(), expectedSignals);
    }
}

TEST_F(AccessibilitySettingsTest, EverythingOffWithoutAPortal) {
    // With no startPortal call, nothing answers on this bus and every value keeps its default.
    startReader();
    EXPECT_EQ(settings->values(), AccessibilitySettings::Values{});
}

} // namespace
