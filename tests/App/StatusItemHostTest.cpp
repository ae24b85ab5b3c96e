#include "App/StatusStripWindow.h"
#include "App/StripStatusItem.h"
#include "App/TrayIconStatusItem.h"
#include "BusSignalRecorder.h"
#include "StatusItemFixture.h"
#include "TestStatusNotifierWatcher.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

namespace {
using Kind = StatusItemHost::Kind;

const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::notifierItem:
        return "notifier item";
    case Kind::trayIcon:
        return "tray icon";
    case Kind::strip:
        return "strip";
    }
    return "?";
}
} // namespace

void PrintTo(StatusItemHost::Kind kind, std::ostream* out) {
    *out << nameOf(kind);
}

// The host follows the desktop while the app runs. Each step changes the desktop; the host must
// follow within a second and show exactly one item at every switch.
class StatusItemHostTest : public StatusItemFixture {
protected:
    void SetUp() override { model.pin(QStringLiteral("Europe/London")); }

    // What the user can see: items on the bus, visible strip windows, the visible tray icon.
    int shownItems() {
        int visible = 0;
        for (const QString& name : reader.interface()->registeredServiceNames().value()) {
            visible += name.startsWith(QStringLiteral("org.kde.StatusNotifierItem-"));
        }
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            visible += window->objectName() == QLatin1String("status-strip") && window->isVisible();
        }
        if (host->kind() == Kind::trayIcon) {
            visible += static_cast<TrayIconStatusItem&>(host->item()).icon().isVisible();
        }
        return visible;
    }

    // Brings a watcher up (on a connection of its own, as a restarted panel would have).
    void startWatcher(bool hostRegistered = true) {
        watcher = std::make_unique<TestStatusNotifierWatcher>(
            bus.connect(QStringLiteral("panel%1").arg(++panels)), hostRegistered);
    }

    bool registeredWithTheWatcher() {
        return notifier() && watcher &&
               watcher->registeredItems.contains(notifier()->serviceName());
    }

    void watchSwitches() {
        QObject::connect(host.get(), &StatusItemHost::switched, host.get(),
                         [this] { shownAtSwitch << shownItems(); });
    }

    std::unique_ptr<TestStatusNotifierWatcher> watcher;
    int panels = 0;
    QList<int> shownAtSwitch;
};

TEST_F(StatusItemHostTest, FollowsWatcherAndTrayInEveryDirection) {
    makeHost(bus.connect(QStringLiteral("app")));
    watchSwitches();
    const struct {
        const char* change;
        std::function<void()> apply;
        Kind expected;
    } steps[] = {
        {"start without panel", [] {}, Kind::strip},
        {"tray appears", [&] { tray.setAvailable(true); }, Kind::trayIcon},
        {"watcher appears over the tray", [&] { startWatcher(); }, Kind::notifierItem},
        {"watcher goes, tray stays", [&] { watcher.reset(); }, Kind::trayIcon},
        {"tray goes", [&] { tray.setAvailable(false); }, Kind::strip},
        {"watcher appears over the strip", [&] { startWatcher(); }, Kind::notifierItem},
        {"tray comes under the watcher", [&] { tray.setAvailable(true); }, Kind::notifierItem},
        {"tray goes under the watcher", [&] { tray.setAvailable(false); }, Kind::notifierItem},
        {"watcher goes, no tray", [&] { watcher.reset(); }, Kind::strip},
    };
    for (const auto& step : steps) {
        step.apply();
        EXPECT_TRUE(waitUntil([&] { return host->kind() == step.expected; }))
            << step.change << ": " << nameOf(host->kind());
        if (step.expected == Kind::notifierItem) {
            EXPECT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); })) << step.change;
        }
        EXPECT_EQ(shownItems(), 1) << step.change;
        // Every item that took over said so once (the first one at start).
        EXPECT_TRUE(waitUntil([&] { return shown == shownAtSwitch.size() + 1; })) << step.change;
    }
    EXPECT_EQ(shownAtSwitch, QList<int>(shownAtSwitch.size(), 1)) << "never two at once";
    EXPECT_EQ(shownAtSwitch.size(), 6);
}

TEST_F(StatusItemHostTest, StartedAfterThePanelTheItemRegistersAtOnce) {
    startWatcher();
    makeHost(bus.connect(QStringLiteral("app")));
    EXPECT_EQ(host->kind(), Kind::notifierItem);
    EXPECT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); }));
    EXPECT_EQ(shownItems(), 1);
}

TEST_F(StatusItemHostTest, RegistersAgainWithARestartedWatcher) {
    const struct {
        const char* restart;
        bool handOver;
    } restarts[] = {{"gone, then back", false}, {"replaced in one step", true}};
    for (const auto& r : restarts) {
        startWatcher();
        makeHost(bus.connect(QStringLiteral("app")));
        ASSERT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); })) << r.restart;
        if (r.handOver) {
            // The new watcher takes the name over before the old one lets go.
            startWatcher();
        } else {
            watcher.reset();
            ASSERT_TRUE(waitUntil([&] { return host->kind() == Kind::strip; })) << r.restart;
            startWatcher();
        }
        EXPECT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); })) << r.restart;
        EXPECT_EQ(shownItems(), 1) << r.restart;
        host.reset();
        watcher.reset();
    }
}

// GNOME's watcher sometimes drops an item while the shell starts (the login case: the app runs
// before the shell). The strip stands in until a new item, after a short pause, stays registered.
TEST_F(StatusItemHostTest, AnItemTheWatcherDropsIsRegisteredAgainWithTheStripMeanwhile) {
    const struct {
        const char* how;
        std::function<void()> arrange;
    } drops[] = {
        {"dropped after the answer, with a signal", [&] { watcher->itemsToDrop = 1; }},
        {"accepted but never listed", [&] { watcher->itemsToLose = 1; }},
    };
    for (const auto& d : drops) {
        startWatcher();
        d.arrange();
        makeHost(bus.connect(QStringLiteral("app")));
        watchSwitches();
        ASSERT_TRUE(waitUntil([&] { return host->kind() == Kind::strip; })) << d.how;
        EXPECT_EQ(shownItems(), 1) << d.how;
        EXPECT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); })) << d.how;
        EXPECT_EQ(shownItems(), 1) << d.how;
        EXPECT_EQ(shownAtSwitch, QList<int>(shownAtSwitch.size(), 1)) << d.how;
        host.reset();
        watcher.reset();
        shownAtSwitch.clear();
    }
}

// GNOME with the extension also hosts an XEmbed tray, and Qt's tray icon there is a second
// StatusNotifierItem (an unlabelled globe beside the app's item). While the watcher keeps dropping
// items the strip stands in, and stays the same window until an item is listed: it neither blinks
// at each retry nor gives way to the tray icon.
TEST_F(StatusItemHostTest, WhileTheWatcherDropsItemsTheStripStaysAndTheTrayIconIsNeverUsed) {
    tray.setAvailable(true);
    startWatcher();
    watcher->itemsToDrop = 2;
    host = std::make_unique<StatusItemHost>(bus.connect(QStringLiteral("app")), tray, QString(),
                                            [this] { return label.content(); });
    QList<Kind> kinds;
    QObject::connect(host.get(), &StatusItemHost::switched, host.get(),
                     [&](Kind kind) { kinds << kind; });
    host->start();
    // Two drops: a retry after one second, another after two more.
    EXPECT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); }, std::chrono::seconds(8)));
    EXPECT_EQ(kinds, (QList<Kind>{Kind::notifierItem, Kind::strip, Kind::notifierItem}));
    EXPECT_EQ(shownItems(), 1);
}

// The host asks the bus whether a panel's watcher runs without waiting for the answer: a stalled
// bus must not hold the app's start up (a blocking call waits up to 25 seconds). The item shows
// once the bus answers.
TEST_F(StatusItemHostTest, AStalledBusDoesNotHoldTheStartUp) {
    for (const bool watcherRuns : {false, true}) {
        if (watcherRuns) {
            startWatcher();
        }
        QDBusConnection app = bus.connect(QStringLiteral("app%1").arg(watcherRuns));
        bus.pause();
        host = std::make_unique<StatusItemHost>(app, tray, QString(),
                                                [this] { return label.content(); });
        host->start();
        const bool shownWhileStalled = host->hasItem();
        bus.resume();
        EXPECT_FALSE(shownWhileStalled) << "watcher " << watcherRuns;
        EXPECT_TRUE(waitUntil([&] { return host->hasItem(); })) << "watcher " << watcherRuns;
        EXPECT_EQ(host->kind(), watcherRuns ? Kind::notifierItem : Kind::strip);
        host.reset();
        watcher.reset();
    }
}

TEST_F(StatusItemHostTest, AWatcherWithoutAHostIsNotUsedUntilAHostRegisters) {
    tray.setAvailable(true);
    makeHost(bus.connect(QStringLiteral("app")));
    startWatcher(false);
    QSignalSpy switched(host.get(), &StatusItemHost::switched);
    // Registered at once, then sent to the strip when the watcher says it has no host: not to the
    // tray, whose icon is itself a StatusNotifierItem where a watcher runs.
    ASSERT_TRUE(waitUntil([&] { return switched.count() == 2; }));
    EXPECT_EQ(host->kind(), Kind::strip);

    watcher->registerHost();
    EXPECT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); }));
    EXPECT_EQ(shownItems(), 1);
}

TEST_F(StatusItemHostTest, WithoutAnyPanelTheStripShowsTheLabelImageAndTheTimesOnHover) {
    for (const auto& connection :
         {std::optional(bus.connect(QStringLiteral("app"))), std::optional<QDBusConnection>()}) {
        makeHost(connection);
        ASSERT_EQ(host->kind(), Kind::strip);
        auto windows = QApplication::topLevelWidgets();
        const auto found = std::find_if(windows.begin(), windows.end(), [](QWidget* w) {
            return w->objectName() == QLatin1String("status-strip") && w->isVisible();
        });
        ASSERT_NE(found, windows.end());
        EXPECT_EQ((*found)->toolTip(), QStringLiteral("Quorvel, Local LON 09:05"));
        EXPECT_EQ((*found)->accessibleName(), QStringLiteral("Quorvel, Local LON 09:05"));
        EXPECT_GT((*found)->width(), (*found)->height()) << "the times, not the square glyph";
        // Its menu opens from it, not as a window of its own (a Wayland compositor tiles one).
        const QPointF inside(4, 4);
        QMouseEvent rightClick(QEvent::MouseButtonRelease, inside, inside, inside, Qt::RightButton,
                               Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(*found, &rightClick);
        ASSERT_NE(host->popupMenu(), nullptr);
        EXPECT_EQ(host->popupMenu()->windowHandle()->transientParent(), (*found)->windowHandle());
        host->popupMenu()->hide();
        host.reset();
    }
}

TEST_F(StatusItemHostTest, TheTrayIconIsTheSquareGlyphWithTheTimesAsToolTip) {
    tray.setAvailable(true);
    makeHost(std::nullopt);
    ASSERT_EQ(host->kind(), Kind::trayIcon);
    const QSystemTrayIcon& icon = static_cast<TrayIconStatusItem&>(host->item()).icon();
    EXPECT_EQ(icon.toolTip(), QStringLiteral("Quorvel, Local LON 09:05"));
    QList<int> squares;
    for (const QSize& size : icon.icon().availableSizes()) {
        if (size.width() == size.height()) {
            squares << size.width();
        }
    }
    EXPECT_EQ(squares, (QList<int>{16, 22, 24, 32, 48, 64}));
    EXPECT_EQ(icon.icon().availableSizes().size(), squares.size());
}

// Switching to the seconds format refreshes the clock as well; the label must never be
// published with the time of the last minute tick first.
TEST_F(StatusItemHostTest, AFormatSwitchPublishesOnlyTheCorrectTime) {
    model.pin(QStringLiteral("America/New_York"));
    startWatcher();
    makeHost(bus.connect(QStringLiteral("app")));
    // As the app does: the cadence follows the format.
    QObject::connect(&model.store, &ZoneStore::formatChanged, &model.clock, [this] {
        model.clock.setShowsSeconds(model.store.format() == MenuBarFormat::labelTime24Seconds);
    });
    ASSERT_TRUE(waitUntil([&] { return registeredWithTheWatcher(); }));
    BusSignalRecorder recorder(reader, QStringLiteral("org.kde.StatusNotifierItem"),
                               {QStringLiteral("XAyatanaNewLabel"), QStringLiteral("NewTitle")});

    const struct {
        MenuBarFormat format;
        QString label;
        QString title;
    } switches[] = {
        {MenuBarFormat::labelTime24Seconds, QStringLiteral("● LON 09:05:08 │ NYC 04:05:08"),
         QStringLiteral("Quorvel, Local LON 09:05:08 │ NYC 04:05:08")},
        {MenuBarFormat::timeOnly24, QStringLiteral("● 09:05 │ 04:05"),
         QStringLiteral("Quorvel, Local 09:05 │ 04:05")},
    };
    // Eight seconds into the minute: the clock still holds the minute's tick.
    model.time = model.time.addSecs(8);
    for (const auto& s : switches) {
        recorder.received.clear();
        model.store.setFormat(s.format);
        ASSERT_TRUE(waitUntil([&] { return recorder.received.size() >= 2; }));
        QCoreApplication::processEvents();
        const auto labels = recorder.named(QStringLiteral("XAyatanaNewLabel"));
        ASSERT_EQ(labels.size(), 1) << s.label.toStdString();
        EXPECT_EQ(labels[0].arguments().value(0).toString(), s.label);
        EXPECT_EQ(recorder.named(QStringLiteral("NewTitle")).size(), 1);
        EXPECT_EQ(notifier()->content().accessibleText, s.title);
    }
}
