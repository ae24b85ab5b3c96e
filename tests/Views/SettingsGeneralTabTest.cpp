/*
 * Tests the General settings tab and the reading of a bundle's version. Each tab test sets the
 * fixture's fake login item, updater or defaults first, then calls makeView and showTab so the tab
 * reads that state when it is built, and then drives the real widgets with mouse and key events.
 * The helpers find controls by their visible text or object name, so a wording change in the tab
 * makes these lookups return null. The version tests write an Info.plist into a temporary bundle
 * folder, rewriting it once per case, and read it back through SettingsVersion::ofBundle.
 */
#include "Views/SettingsGeneralTab.h"

#include "Platform/PlistValue.h"
#include "SettingsFixture.h"
#include "Views/LoginItemState.h"
#include "Views/SettingsVersion.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

class SettingsGeneralTabTest : public SettingsFixture {
protected:
    QCheckBox* launchAtLogin() const {
        return findByText<QCheckBox>(QStringLiteral("Launch at login"));
    }
    // The label must be both found and visible: it can exist hidden while the status needs no
    // approval.
    bool approvalNoteShown() const {
        QLabel* note = findByText<QLabel>(QStringLiteral(
            "Allow Quorvel in the desktop’s autostart settings to finish enabling launch at "
            "login."));
        return note && note->isVisible();
    }
    bool errorShown() const {
        // The error label is matched by the same text LoginItemState reports for a failure, so the
        // test and the tab cannot drift apart.
        QLabel* error = findByText<QLabel>(LoginItemState::failureMessage());
        return error && error->isVisible();
    }
    // On the box itself: a check box ignores clicks beyond its text.
    static void clickBox(QCheckBox* box) {
        // Six pixels in from the left edge at half the height lands on the indicator, for example
        // y 10 on a box 20 pixels high.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // The row is found through its caption label, and that label's visibility stands for the whole
    // row.
    QWidget* lastCheckedRow() const { return findByText<QLabel>(QStringLiteral("Last checked")); }
};

// Each case sets the fake status before makeView, so a new view reads it when built;
// requiresApproval counts as on but adds the approval note, while notFound counts as off like
// notRegistered.
TEST_F(SettingsGeneralTabTest, LaunchAtLoginShowsEachStatus) {
    const struct {
        LoginItem::Status status;
        bool on;
        bool note;
    } cases[] = {
        {LoginItem::Status::notRegistered, false, false},
        {LoginItem::Status::enabled, true, false},
        {LoginItem::Status::requiresApproval, true, true},
        {LoginItem::Status::notFound, false, false},
    };
    for (const auto& scenario : cases) {
        // The status as an int names the failing case in the output.
        SCOPED_TRACE(int(scenario.status));
        login.current = scenario.status;
        makeView();
        showTab("General");
        EXPECT_EQ(launchAtLogin()->isChecked(), scenario.on);
        EXPECT_EQ(approvalNoteShown(), scenario.note);
        EXPECT_FALSE(errorShown());
    }
}

// Each refused click must still reach the login item, which changes counts, and must leave the box
// showing the status read back, off; then two accepted clicks move the status to enabled and back
// to notRegistered.
TEST_F(SettingsGeneralTabTest, FailedRegistrationShowsTheMessageAndTheStatusReadAfterwards) {
    makeView();
    showTab("General");
    login.accepts = false;
    // The second failure is the same as the first: nothing the window shows changes, and the
    // box must still spring back.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        clickBox(launchAtLogin());
        EXPECT_EQ(login.changes, attempt);
        EXPECT_TRUE(errorShown());
        EXPECT_FALSE(launchAtLogin()->isChecked()) << "shows the status read, not the wish";
    }

    login.accepts = true;
    clickBox(launchAtLogin());
    EXPECT_FALSE(errorShown());
    EXPECT_TRUE(launchAtLogin()->isChecked());
    EXPECT_EQ(login.current, LoginItem::Status::enabled);

    clickBox(launchAtLogin());
    EXPECT_EQ(login.current, LoginItem::Status::notRegistered);
    EXPECT_FALSE(launchAtLogin()->isChecked());
}

// The button's height is taken before the error appears and again after processEvents runs the
// pending relayout; an equal height means the new label took room of its own below the button
// instead of shrinking it.
TEST_F(SettingsGeneralTabTest, TheErrorShowsBelowTheAutostartButtonWithoutSqueezingIt) {
    makeView();
    showTab("General");
    auto* openFolder = findByText<QPushButton>(QStringLiteral("Open Autostart Folder…"));
    ASSERT_NE(openFolder, nullptr);
    const int height = openFolder->sizeHint().height();
    EXPECT_EQ(openFolder->height(), height);
    login.accepts = false;
    clickBox(launchAtLogin());
    ASSERT_TRUE(errorShown());
    QApplication::processEvents();
    EXPECT_EQ(openFolder->height(), height);
}

// Downloads depend on checks: the downloads box is disabled until automatic checks are on and is
// disabled again when checks are turned off, while it keeps showing its checked value.
TEST_F(SettingsGeneralTabTest, UpdateTogglesFollowTheUpdatersPublishedValues) {
    makeView();
    showTab("General");
    auto* checks = find<QCheckBox>("automatic-update-checks");
    auto* downloads = find<QCheckBox>("automatic-update-downloads");
    auto* checkNow = find<QPushButton>("settings-check-updates");
    EXPECT_FALSE(checks->isChecked());
    EXPECT_FALSE(downloads->isEnabled()) << "downloads wait for automatic checks";
    EXPECT_TRUE(checkNow->isEnabled());
    EXPECT_FALSE(lastCheckedRow()->isVisible()) << "never checked";

    clickBox(checks);
    EXPECT_TRUE(updates->automaticallyChecksForUpdates());
    EXPECT_TRUE(checks->isChecked());
    EXPECT_TRUE(downloads->isEnabled());
    clickBox(downloads);
    EXPECT_TRUE(updates->automaticallyDownloadsUpdates());

    // The change is made on the updater itself, not on the box, so the box can only follow it by
    // listening to the updater.
    updates->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(checks->isChecked()) << "a change made elsewhere shows";
    EXPECT_FALSE(downloads->isEnabled());
    EXPECT_TRUE(downloads->isChecked()) << "disabled, still showing its value";
}

// An empty info dictionary gives the updater no feed, so it cannot start: the check-now button is
// disabled and the updater's startupError text appears in a visible label.
TEST_F(SettingsGeneralTabTest, WithoutAnUpdateFeedTogglesSpringBackAndTheErrorShows) {
    makeView({});
    showTab("General");
    auto* checks = find<QCheckBox>("automatic-update-checks");
    clickBox(checks);
    // The box is compared with whatever the updater holds rather than with a fixed value, so it
    // must spring back to the updater's value.
    EXPECT_EQ(checks->isChecked(), updates->automaticallyChecksForUpdates());
    EXPECT_FALSE(find<QPushButton>("settings-check-updates")->isEnabled());
    ASSERT_TRUE(updates->startupError());
    QLabel* error = findByText<QLabel>(*updates->startupError());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
}

// A stored check time in the defaults makes the row appear; the expected label text comes from
// lastCheckedText, whose formatting is tested on its own below.
TEST_F(SettingsGeneralTabTest, LastCheckedRowShowsTheStoredCheckDate) {
    const QDateTime checked(QDate(2024, 3, 9), QTime(8, 5), QTimeZone::utc());
    defaults.set(QStringLiteral("UKLastCheckTime"), PlistValue::date(checked));
    makeView();
    showTab("General");
    ASSERT_TRUE(lastCheckedRow()->isVisible());
    EXPECT_NE(findByText<QLabel>(SettingsGeneralTab::lastCheckedText(checked)), nullptr);
}

// The abbreviated date and the short time without seconds, in the user's locale.
TEST(LastCheckedText, AbbreviatedDateAndShortTimeInTheLocale) {
    // The time has 30 seconds so a dropped seconds field shows; the United States case also shows
    // the 12-hour form, 10:46 PM for 22:46.
    const QDateTime checked(QDate(2026, 12, 16), QTime(22, 46, 30));
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "16 Dec 2026, 22:46"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Dec 16, 2026, 10:46 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "16. Dez. 2026, 22:46"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2026年12月16日, 22:46"},
        // The C locale's short time has seconds; the text has none in any locale.
        {QLocale::c(), "16 Dec 2026, 22:46"},
    };
    // The locale name in the output names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsGeneralTab::lastCheckedText(checked, c.locale).toStdString(), c.text)
            << c.locale.name().toStdString();
}

// The tab bar leads into the form at either end; the control that takes the focus is scrolled
// into view wherever the form stood, so no key acts on a control out of sight.
TEST_F(SettingsGeneralTabTest, TheControlTabLeadsToFromTheTabBarIsScrolledIntoView) {
    // The form must be taller than its viewport. Each case parks the scroll bar where the control
    // the key reaches is out of sight: at the bottom for Tab and at the top for Shift+Tab.
    makeView();
    showTab("General");
    auto* form = qobject_cast<QScrollArea*>(view->tabs().currentWidget());
    ASSERT_NE(form, nullptr);
    auto* tabBar = view->tabs().findChild<QTabBar*>();
    QScrollBar* bar = form->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the form must scroll for this test";
    const struct {
        const char* name;
        Qt::Key key;
        int scrolledTo;
    } cases[] = {
        {"Tab with the form at its end", Qt::Key_Tab, bar->maximum()},
        {"Shift+Tab with the form at its top", Qt::Key_Backtab, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.scrolledTo);
        // Focus is given with the reason keyboard navigation would use before the key is sent to
        // the tab bar.
        tabBar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabBar, c.key);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && form->widget()->isAncestorOf(focused));
        // The focused control's rectangle, mapped into viewport coordinates, must lie wholly
        // inside the viewport.
        const QRect place(focused->mapTo(form->viewport(), QPoint()), focused->size());
        EXPECT_TRUE(form->viewport()->rect().contains(place))
            << focused->metaObject()->className() << " at " << place.y() << " of "
            << form->viewport()->height();
    }
}

// quitRequests counts the fixture's quit requests, so one click must ask exactly once.
TEST_F(SettingsGeneralTabTest, QuitAsksTheAppToEndAtOnce) {
    makeView();
    showTab("General");
    QTest::mouseClick(findByText<QPushButton>(QStringLiteral("Quit Quorvel")), Qt::LeftButton);
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(SettingsGeneralTabTest, AboutShowsTheGivenBundlesVersion) {
    // Starting from the fixture's feed info keeps the updater able to start, so only the version
    // keys differ; the label joins them as short version and then build in parentheses.
    PlistValue::Dictionary info = feedInfo();
    info[QStringLiteral("CFBundleShortVersionString")] = PlistValue::string("3.4");
    info[QStringLiteral("CFBundleVersion")] = PlistValue::string("57");
    makeView(info);
    showTab("General");
    EXPECT_NE(findByText<QLabel>(QStringLiteral("3.4 (57)")), nullptr);
}

// The button goes through the login item, which records the folder /autostart, and nothing else is
// opened through the workspace.
TEST_F(SettingsGeneralTabTest, AutostartFolderOpensThroughTheLoginItem) {
    makeView();
    showTab("General");
    QTest::mouseClick(findByText<QPushButton>(QStringLiteral("Open Autostart Folder…")),
                      Qt::LeftButton);
    EXPECT_EQ(workspace.folders, QStringList{QStringLiteral("/autostart")});
    EXPECT_TRUE(workspace.opened.empty());
}

TEST(SettingsVersionTest, TextKeysWinAndEachMissingOrNonTextKeyFallsBack) {
    const QString shortKey = QStringLiteral("CFBundleShortVersionString");
    const QString buildKey = QStringLiteral("CFBundleVersion");
    const struct {
        PlistValue::Dictionary info;
        const char* expected;
    } cases[] = {
        {{{shortKey, PlistValue::string("3.4")}, {buildKey, PlistValue::string("57")}}, "3.4 (57)"},
        {{}, "1.1 (2)"},
        {{{shortKey, PlistValue::integer(3)}, {buildKey, PlistValue::string("57")}}, "1.1 (57)"},
        {{{shortKey, PlistValue::string("3.4")}, {buildKey, PlistValue::real(57)}}, "3.4 (2)"},
    };
    TemporaryFolder folder;
    const QString bundle = QString::fromStdString(folder.path());
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    for (const auto& scenario : cases) {
        QFile file(bundle + QStringLiteral("/Contents/Info.plist"));
        // Truncate makes each case replace the whole file the previous case wrote.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(PlistValue::dictionary(scenario.info).toBinary());
        file.close();
        EXPECT_EQ(SettingsVersion::ofBundle(bundle), QString::fromLatin1(scenario.expected));
    }
}

// A bundle with no Info.plist and one whose file fails to parse both give the fallback "1.1 (2)".
TEST(SettingsVersionTest, MissingOrUnreadableInfoFileCountsAsEmpty) {
    TemporaryFolder folder;
    const QString bundle = QString::fromStdString(folder.path());
    EXPECT_EQ(SettingsVersion::ofBundle(bundle), QStringLiteral("1.1 (2)"));
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    QFile file(bundle + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();
    EXPECT_EQ(SettingsVersion::ofBundle(bundle), QStringLiteral("1.1 (2)"));
}

} // namespace
