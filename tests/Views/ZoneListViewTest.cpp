/*
 * Tests the city-list page in a window of its own: the count header and the empty state, the
 * embedded add-city page and its location service, subtitle wrapping and time alignment, the
 * initial focus, recovery mode, the update-check button, tab order, and the settings and quit
 * requests. open makes a fresh window on each call, and the page is a child of that window. Tests
 * that loop over cases therefore call open once per case and begin each case with a new page.
 * Helpers find children by object name, and settle flushes deferred deletions after the page is
 * swapped.
 */
#include "Views/ZoneListView.h"

#include "IdleUpdateDriver.h"
#include "ScriptedLocationSource.h"
#include "TestBundle.h"
#include "Updates/AppUpdater.h"
#include "Views/AddCityView.h"
#include "Views/CityResultRow.h"
#include "Views/ZoneCard.h"
#include "Views/ZoneCollectionView.h"
#include "ViewsFixture.h"
#include "support/theme/ElidedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The list inside a window of its own, shown and active, as the menu-bar window holds it.
class ZoneListViewTest : public ViewsFixture {
protected:
    // Replacing window destroys the previous window together with the list parented to it; updates
    // may be null, and an empty factory hands the list no location service.
    ZoneListView& open(AppUpdater* updates = nullptr,
                       LocationSource::Factory locationSources = {}) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // With no margins the list fills the window, so the list's own size can be compared with
        // the window's expected size.
        layout->setContentsMargins(0, 0, 0, 0);
        list =
            new ZoneListView(store(), clock(), updates, std::move(locationSources), window.get());
        layout->addWidget(list);
        window->show();
        window->activateWindow();
        // The focus checks need an active window, so open waits for activation before returning.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *list;
    }
    QString count() const { return child<QLabel>(*list, "city-count")->text(); }
    void click(const QString& name) {
        QTest::mouseClick(child<QAbstractButton>(*list, name), Qt::LeftButton);
    }
    // Lets the replaced page go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<QWidget> window;
    ZoneListView* list = nullptr;
};

TEST_F(ZoneListViewTest, CountsTheSavedCities) {
    startStore({"Asia/Tokyo", "Europe/London", "UTC"});
    open();
    EXPECT_EQ(list->size(), QSize(400, 480));
    EXPECT_EQ(count(), QString::fromUtf8("YOUR CITIES · 3"));
    EXPECT_FALSE(child(*list, "city-list-empty-state")->isVisible());

    // Iterates over a copy of the stored list, so removing zones does not change the sequence
    // being walked; the count then reads 0 and the empty state appears.
    for (const SavedZone& zone : SavedZoneList(store().storedZones()))
        store().removeZone(zone.id);
    EXPECT_EQ(count(), QString::fromUtf8("YOUR CITIES · 0"));
    EXPECT_TRUE(child(*list, "city-list-empty-state")->isVisible());
}

// In the narrow list window a long subtitle takes a second line rather than losing its last
// word, and every row gives its time the room of the format's widest time.
// The embedded add-city page asks the location service the app hands the list, and says that
// location is unavailable when it was handed none.
TEST_F(ZoneListViewTest, TheAddPageLocatesThroughTheListsLocationService) {
    startStore({});
    // The first round hands a factory that records the source it builds; the second round hands an
    // empty factory.
    for (const bool handed : {true, false}) {
        ScriptedLocationSource* source = nullptr;
        LocationSource::Factory service;
        if (handed)
            service = [&source](QObject* owner) {
                return source = new ScriptedLocationSource(owner);
            };
        open(nullptr, service);
        // Opens the add page directly instead of clicking the add button.
        list->setShowingAdd(true);
        QTest::mouseClick(child<QAbstractButton>(*list, "use-location"), Qt::LeftButton);
        const auto& location = list->findChild<AddCityView*>()->location();
        if (handed) {
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->requests, 1);
            EXPECT_TRUE(location.isLoading());
        } else {
            EXPECT_EQ(location.message(),
                      std::optional<QString>(CurrentCityLocation::unavailableMessage));
        }
    }
}

TEST_F(ZoneListViewTest, RowsShowTheirWholeSubtitleAndLineUpTheirTimesInEveryFormat) {
    startStore({"UTC"});
    // At 09:05 UTC it is 23:05 of the day before in Honolulu: "Honolulu · HST · -10h, yesterday".
    store().addZone(QStringLiteral("Pacific/Honolulu"), QStringLiteral("Aloha"), false);
    open();
    const auto* collection = list->findChild<ZoneCollectionView*>();
    // For each format, every card must show its full subtitle in the label that holds it. Newlines
    // count as spaces, so a subtitle wrapped onto a second line still matches. Joining with '|'
    // makes the check fail when two labels show the subtitle.
    for (MenuBarFormat format : MenuBarFormat::allCases()) {
        SCOPED_TRACE(format.rawValue().toStdString());
        store().setFormat(format);
        QApplication::processEvents();
        QList<int> timeWidths;
        for (const SavedZone& zone : store().storedZones()) {
            const ZoneCard* card = collection->cardFor(zone.id);
            ASSERT_NE(card, nullptr);
            const QString subtitle = ZoneRow::subtitle(card->row().content());
            QStringList shown;
            for (const auto* label : card->findChildren<ElidedLabel*>())
                if (label->text() == subtitle)
                    shown << label->shownText().replace(QLatin1Char('\n'), QLatin1Char(' '));
            EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), subtitle.toStdString());
            // The time labels are found by their accessible name, so each of the two cards
            // contributes one width to compare.
            for (const auto* label : card->findChildren<QLabel*>())
                if (label->accessibleName().startsWith(QStringLiteral("Time in ")))
                    timeWidths.append(label->width());
        }
        // One UTC card and one Honolulu card give exactly two widths, and those two widths must be
        // equal.
        ASSERT_EQ(timeWidths.size(), 2);
        EXPECT_EQ(timeWidths.first(), timeWidths.last());
    }
}

TEST_F(ZoneListViewTest, AddingACityReturnsToTheListWithIt) {
    startStore({"UTC"});
    open();
    click("add-city");
    settle();
    EXPECT_TRUE(list->showingAdd());
    // After settle, the collection view no longer exists, because the add page replaced it rather
    // than covering it.
    EXPECT_EQ(list->findChild<ZoneCollectionView*>(), nullptr) << "the add view replaces the list";
    auto* add = child<AddCityView>(*list, "add-city-view");
    EXPECT_EQ(child<QAbstractButton>(*add, "add-city-close")->text(), "Back");
    QTest::keyClicks(child(*add, "city-search"), "tokyo");
    // Clicking the first search result adds that city and returns to the list, which now counts
    // two cities with the new one last.
    QTest::mouseClick(add->findChild<CityResultRow*>(), Qt::LeftButton);
    settle();

    EXPECT_FALSE(list->showingAdd());
    EXPECT_EQ(count(), QString::fromUtf8("YOUR CITIES · 2"));
    const SavedZone& added = store().storedZones().last();
    EXPECT_EQ(added.identifier, "Asia/Tokyo");
    EXPECT_NE(child<ZoneCollectionView>(*list, "")->cardFor(added.id), nullptr);

    // Opening the add page again and pressing Back returns to the list without adding a city, so
    // the count stays at two.
    click("add-city");
    settle();
    QTest::mouseClick(child<QAbstractButton>(*list, "add-city-close"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(list->showingAdd()) << "Back returns to the list";
    EXPECT_EQ(store().storedZones().size(), 2);
}

TEST_F(ZoneListViewTest, TheFocusIsOnTheAddButtonWhenTheWindowOpensAndWhenTheLastCityGoes) {
    startStore({"UTC"});
    open();
    EXPECT_EQ(QApplication::focusWidget(), child(*list, "add-city")) << "the first control";

    // Tab moves from the add button to the list, Delete asks to remove its only city and Return
    // confirms, which leaves the store empty.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Delete, Qt::Key_Return}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
    }
    ASSERT_TRUE(store().storedZones().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), child(*list, "add-city")) << "not the empty list";

    // Moving the focus to the quit button first shows that reopening the window sends the focus
    // back to the add button, not to the last focused control.
    child(*list, "quit-app")->setFocus(Qt::TabFocusReason);
    window->hide();
    window->show();
    // The offscreen platform does not make a window shown again the application's active one.
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(QApplication::focusWidget(), child(*list, "add-city")) << "and when it opens again";
}

TEST_F(ZoneListViewTest, DuringRecoveryOnlyAddingIsOff) {
    // A damaged store puts the list in recovery, where only the add button is disabled.
    startDamagedStore();
    TemporaryFolder bundle;
    AppUpdater updater(defaults(), QString::fromStdString(bundle.path()),
                       std::make_unique<IdleUpdateDriver>());
    // The updater is built from an empty folder, so it cannot check and the check button stays
    // hidden, though its tooltip and accessible name are still set.
    ASSERT_FALSE(updater.canCheckForUpdates()) << "no feed configured";
    open(&updater);
    EXPECT_FALSE(child(*list, "add-city")->isEnabled());
    EXPECT_TRUE(child(*list, "open-settings")->isEnabled());
    EXPECT_TRUE(child(*list, "quit-app")->isEnabled());
    auto* check = child<QAbstractButton>(*list, "tray-check-updates");
    EXPECT_FALSE(check->isVisible()) << "a build whose updater did not start has no check";
    EXPECT_EQ(check->toolTip(), QString::fromUtf8("Check for Updates…"));
    EXPECT_EQ(check->accessibleName(), QString::fromUtf8("Check for Updates…"));

    // Starting a new city list ends recovery, and the add button becomes enabled again.
    store().startNewCityListKeepingRecoveryCopy();
    EXPECT_TRUE(child(*list, "add-city")->isEnabled());
}

TEST_F(ZoneListViewTest, UpdateCheckStaysInPlaceAndIsDisabledWhileNoCheckCanStart) {
    startStore({});
    TemporaryFolder folder;
    // Nothing listens on port 1 of this computer: a check fails at once, without a network.
    const QString bundle = TestBundle::make(
        folder.path(), TestBundle::feedEntries(QStringLiteral("http://127.0.0.1:1/appcast.xml")),
        "Quorvel.app");
    AppUpdater updater(defaults(), bundle, std::make_unique<IdleUpdateDriver>());
    ASSERT_FALSE(updater.startupError());
    open(&updater);
    auto* check = child<QAbstractButton>(*list, "tray-check-updates");
    EXPECT_TRUE(check->isVisible());
    EXPECT_TRUE(check->isEnabled());

    // While a check is running, the button stays visible but disabled. The failed connection ends
    // the check, and the test waits up to ten seconds for the button to be enabled again.
    updater.checkForUpdates();
    ASSERT_FALSE(updater.canCheckForUpdates()) << "a check is running";
    EXPECT_TRUE(check->isVisible()) << "the button stays while the check runs";
    EXPECT_FALSE(check->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&updater] { return updater.canCheckForUpdates(); }, 10000));
    EXPECT_TRUE(check->isEnabled());
}

// Tab goes through the list page as it reads, top to bottom and left to right, with the city
// list as one stop.
TEST_F(ZoneListViewTest, TabFollowsTheVisualOrder) {
    startStore({"Asia/Tokyo", "Europe/London"});
    TemporaryFolder folder;
    const QString bundle =
        TestBundle::make(folder.path(), TestBundle::feedEntries(), "Quorvel.app");
    AppUpdater updater(defaults(), bundle, std::make_unique<IdleUpdateDriver>());
    open(&updater);
    const QWidget* cities = &list->findChild<ZoneCollectionView*>()->listWidget();
    const QList<const QWidget*> expected{
        child(*list, "add-city"), cities, child(*list, "open-settings"),
        child(*list, "tray-check-updates"), child(*list, "quit-app")};
    QList<const QWidget*> stops;
    child(*list, "add-city")->setFocus(Qt::TabFocusReason);
    // Records one stop more than expected, six here, so that the last Tab can be seen wrapping
    // back to the add button.
    while (stops.size() < expected.size() + 1) {
        stops.append(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(stops.mid(0, expected.size()), expected);
    EXPECT_EQ(stops.last(), expected.first()) << "and round again";
}

TEST_F(ZoneListViewTest, SettingsClosesTheWindowAndAsksForTheSettings) {
    startStore({});
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"button", [this] { click("open-settings"); }},
        {"Ctrl+,", [this] { QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier); }},
    };
    // Each case needs a fresh window, because the previous case hid the window.
    for (const auto& c : cases) {
        open();
        bool hiddenFirst = false;
        QSignalSpy asked(list, &ZoneListView::settingsRequested);
        // The slot records whether the window was already hidden when the signal fired, which
        // shows that hiding comes before the request.
        auto order = QObject::connect(list, &ZoneListView::settingsRequested,
                                      [&] { hiddenFirst = !window->isVisible(); });
        c.act();
        // Disconnecting keeps the slot, which holds references to this round's locals, from
        // running once the round is over.
        QObject::disconnect(order);
        EXPECT_EQ(asked.count(), 1) << c.name;
        EXPECT_TRUE(hiddenFirst) << c.name << ": the window goes before the settings come";
    }
}

TEST_F(ZoneListViewTest, QuitLeavesTheWindowOpen) {
    startStore({});
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"button", [this] { click("quit-app"); }},
        {"Ctrl+Q", [this] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto& c : cases) {
        open();
        QSignalSpy quit(list, &ZoneListView::quitRequested);
        c.act();
        // Quit emits one request and leaves the window shown.
        EXPECT_EQ(quit.count(), 1) << c.name;
        EXPECT_TRUE(window->isVisible()) << c.name;
    }
}

} // namespace
