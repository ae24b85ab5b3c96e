/*
 * Tests the settings window as a whole through the same fixture: its fixed size and remembered
 * tab, the tab chosen by the agents' settings command, the menu bar tab's separator field, preview
 * and pinned count, when the login status is read again, and the add-city sheet. Tests change the
 * store, clock or defaults directly and then read the widgets back, calling processEvents wherever
 * the view reacts through queued work. The preview label holds rich text, so it is converted to
 * plain text before any comparison.
 */
#include "Model/image/MenuBarClockText.h"
#include "ScriptedLocationSource.h"
#include "SettingsFixture.h"
#include "Views/LoginItemState.h"
#include "Views/SettingsCitiesTab.h"
#include "Views/SettingsMenuBarTab.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>

namespace {

class SettingsViewTest : public SettingsFixture {
protected:
    // A QTextDocument strips the markup so the preview can be compared with
    // MenuBarClockText::plainText.
    QString previewText() const {
        QTextDocument document;
        document.setHtml(find<QLabel>("menu-bar-preview")->text());
        return document.toPlainText();
    }
    QString pinnedCount() const { return find<QLabel>("pinned-city-count")->text(); }
    QLabel* pinHint() const {
        return findByText<QLabel>(QStringLiteral("Pin a city in the Cities tab to show its time "
                                                 "in the menu bar. Until then, you’ll see a "
                                                 "globe."));
    }
    // The picker's index is the separator's Case as an int, so the combo box order must match that
    // enum. setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so
    // the signal is emitted by hand to run the tab's handler as a real pick would.
    void chooseSeparator(MenuBarSeparator separator) {
        QComboBox* picker = find<QComboBox>("menu-bar-separator");
        picker->setCurrentIndex(int(MenuBarSeparator::Case(separator)));
        emit picker->activated(picker->currentIndex());
        QApplication::processEvents();
    }
};

// After index 2, General, is chosen, openView must show that same tab again rather than Cities.
TEST_F(SettingsViewTest, WindowHasItsFixedSizeAndReopensOnTheControllersTab) {
    makeView();
    EXPECT_EQ(view->size(), QSize(660, 580));
    // The greeting's 23 points are the window's logical pixels, like every other size.
    QLabel* title = findByText<QLabel>(QStringLiteral("Make yourself at home"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(QFontInfo(title->font()).pixelSize(), 23);
    EXPECT_EQ(view->tabs().tabText(view->tabs().currentIndex()), QStringLiteral("Cities"));
    view->tabs().setCurrentIndex(2);
    openView();
    EXPECT_EQ(view->tabs().tabText(view->tabs().currentIndex()), QStringLiteral("General"));
}

TEST_F(SettingsViewTest, CitiesHintStaysOnOneLineWithRoomBesideIt) {
    makeView();
    QLabel* hint =
        findByText<QLabel>(QStringLiteral("Drag to reorder. Double-click a name to rename."));
    ASSERT_NE(hint, nullptr);
    // A height under two line spacings of the label's font means the hint was laid out on a single
    // line.
    EXPECT_LT(hint->height(), 2 * hint->fontMetrics().lineSpacing());
}

// The command with a tab name switches the open window to that tab, without a name it returns to
// Cities, and choosing a tab by hand is written back so agents->settingsTab reports it.
TEST_F(SettingsViewTest, TabFollowsTheCommandWhileOpenAndChoosingATabStoresIt) {
    makeView();
    QTabWidget& tabs = view->tabs();

    ASSERT_TRUE(agents->execute({"app", "settings", "Menu bar"}).ok);
    QApplication::processEvents();
    EXPECT_EQ(tabs.tabText(tabs.currentIndex()), QStringLiteral("Menu bar"));
    EXPECT_TRUE(find<QComboBox>("menu-bar-separator")->isVisible());

    ASSERT_TRUE(agents->execute({"app", "settings"}).ok);
    QApplication::processEvents();
    EXPECT_EQ(tabs.tabText(tabs.currentIndex()), QStringLiteral("Cities"));

    tabs.setCurrentIndex(2);
    EXPECT_EQ(agents->settingsTab(), QStringLiteral("General"));
    EXPECT_TRUE(find<QWidget>("automatic-update-checks")->isVisible());
}

// The field stays hidden until custom is chosen and then takes focus, which is waited for because
// it can arrive after the choice. Pasting " ~\n~\t " stores " ~~ ": the line break and the tab are
// dropped while the spaces at both ends stay. Choosing dot hides the field but keeps the stored
// text.
TEST_F(SettingsViewTest, CustomSeparatorFieldFiltersPastedLineBreaksAndKeepsTextWhenHidden) {
    makeView();
    showTab("Menu bar");
    QLineEdit* field = find<QLineEdit>("custom-menu-bar-separator");
    EXPECT_FALSE(field->isVisible());

    chooseSeparator(MenuBarSeparator::custom);
    ASSERT_TRUE(field->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));

    QApplication::clipboard()->setText(QStringLiteral(" ~\n~\t "));
    field->paste();
    EXPECT_EQ(store->customSeparator(), QStringLiteral(" ~~ "));
    EXPECT_EQ(field->text(), QStringLiteral(" ~~ "));

    chooseSeparator(MenuBarSeparator::dot);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(store->customSeparator(), QStringLiteral(" ~~ "));
}

// Two pinned cities with the local indicator off give a preview naming both; each change in turn
// must alter the preview and match the text the model builds from the store and clock, so the
// preview follows every source.
TEST_F(SettingsViewTest, PreviewFollowsFormatSeparatorAndTheClock) {
    store->addZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Home"), true);
    store->addZone(QStringLiteral("Europe/Paris"), QStringLiteral("Paris"), true);
    store->setShowsLocalMenuBarIndicator(false);
    makeView();
    showTab("Menu bar");
    const QString first = previewText();
    EXPECT_TRUE(first.contains(QStringLiteral("Home")) && first.contains(QStringLiteral("Paris")))
        << first.toStdString();

    const struct {
        std::function<void()> change;
        const char* what;
    } changes[] = {
        {[this] { store->setFormat(MenuBarFormat::timeOnly24); }, "format"},
        {[this] { chooseSeparator(MenuBarSeparator::dash); }, "separator"},
        {[this] {
             store->setCustomSeparator(QStringLiteral("//"));
             chooseSeparator(MenuBarSeparator::custom);
         },
         "custom separator"},
        {[this] {
             // A minute later changes the shown time in any format, and refresh makes the clock
             // publish it like a tick.
             now = now.addSecs(60);
             clock.refresh();
         },
         "clock tick"},
    };
    QString before = first;
    for (const auto& change : changes) {
        change.change();
        const QString after = previewText();
        EXPECT_NE(after, before) << change.what;
        EXPECT_EQ(after, MenuBarClockText::plainText(MenuBarClockText::value(*store, clock)))
            << change.what;
        before = after;
    }
}

// Paris is saved unpinned in every case and never counts. An unknown zone counts as pinned and
// hides the hint, but the globe preview stays until a known zone is pinned.
TEST_F(SettingsViewTest, PinnedCountAndHintCountEveryPinnedCity) {
    const struct {
        QStringList pinned;
        QString count;
        bool hint;
        bool globe;
    } cases[] = {
        {{}, QStringLiteral("0"), true, true},
        {{QStringLiteral("Mars/Olympus_Mons")}, QStringLiteral("1"), false, true},
        {{QStringLiteral("Asia/Tokyo"), QStringLiteral("Mars/Olympus_Mons")},
         QStringLiteral("2"),
         false,
         false},
    };
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.pinned.join(QLatin1Char(',')).toStdString());
        // Written as a saved list, since the store itself never adds an unknown zone.
        SavedZoneList saved{{QUuid::createUuid(), QStringLiteral("Europe/Paris"), {}, false}};
        for (const QString& identifier : scenario.pinned)
            saved.append({QUuid::createUuid(), identifier, {}, true});
        // The list is written to the defaults before a new store is made, so the store loads it
        // from there.
        defaults.set(QStringLiteral("quorvel.zones"),
                     PlistValue::data(SavedZoneCoding::encode(saved)));
        // The view and agents are dropped before the store they were built on is replaced.
        view.reset();
        agents.reset();
        store = std::make_unique<ZoneStore>(defaults);
        makeView();
        showTab("Menu bar");
        EXPECT_EQ(pinnedCount(), scenario.count);
        EXPECT_EQ(pinHint()->isVisible(), scenario.hint);
        EXPECT_EQ(previewText() == SettingsMenuBarTab::emptyPreview(), scenario.globe);
        // Removing every zone while the tab is open must bring the count to 0 and show the hint
        // again.
        for (const SavedZone& zone : saved)
            store->removeZone(zone.id);
        QApplication::processEvents();
        EXPECT_EQ(pinnedCount(), QStringLiteral("0")) << "follows the store while open";
        EXPECT_TRUE(pinHint()->isVisible());
    }
}

// Hiding and showing must read the status again; activating another window must not; activating
// the settings window again must.
TEST_F(SettingsViewTest, LoginStatusIsReadAgainWhenShownAndWhenActivated) {
    makeView();
    login.current = LoginItem::Status::requiresApproval;
    view->hide();
    view->show();
    EXPECT_EQ(view->loginState().status(), LoginItem::Status::requiresApproval);

    login.current = LoginItem::Status::enabled;
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_EQ(view->loginState().status(), LoginItem::Status::requiresApproval)
        << "losing activation reads nothing";
    QApplication::setActiveWindow(view.get());
    QApplication::processEvents();
    EXPECT_EQ(view->loginState().status(), LoginItem::Status::enabled);
}

// The sheet asks the location service of the environment the app hands the settings.
TEST_F(SettingsViewTest, TheAddSheetLocatesThroughTheEnvironmentsLocationService) {
    // The fixture's factory is replaced so the source the sheet creates is captured; after the
    // click it must exist and have been asked exactly once.
    ScriptedLocationSource* source = nullptr;
    locationSources = [&source](QObject* owner) {
        return source = new ScriptedLocationSource(owner);
    };
    makeView();
    view->citiesTab().showAdd();
    auto* useLocation =
        view->citiesTab().addSheet()->findChild<QAbstractButton*>(QStringLiteral("use-location"));
    ASSERT_NE(useLocation, nullptr);
    QTest::mouseClick(useLocation, Qt::LeftButton);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->requests, 1);
}

// Only the Done button closes the sheet, and the close is waited for because it can finish after
// the click.
TEST_F(SettingsViewTest, AddButtonOpensTheSheetAndDoneClosesIt) {
    makeView();
    QPushButton* add = findByText<QPushButton>(QStringLiteral("Add city"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(view->citiesTab().showingAdd());
    QDialog* sheet = view->citiesTab().addSheet();
    auto* done = sheet->findChild<QPushButton*>(QStringLiteral("add-city-close"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), QStringLiteral("Done"));
    // Return in the search field keeps the text and the sheet: no button is the default.
    QWidget* search = sheet->findChild<QWidget*>(QStringLiteral("city-search"));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("tok"));
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(view->citiesTab().showingAdd() && sheet->isVisible());
    // endsWith allows for text the field held before the typing.
    EXPECT_TRUE(view->citiesTab().addSheet()->findChild<QLineEdit*>()->text().endsWith("tok"));
    QTest::mouseClick(done, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !view->citiesTab().showingAdd(); }, 2000));
}

} // namespace
