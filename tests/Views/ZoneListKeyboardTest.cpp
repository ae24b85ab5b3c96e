/*
 * Tests the collection view's city list when it is driven by keys alone, with each key sent to
 * whichever widget holds the focus. Every test starts with tabIntoThreeCities, which builds the
 * view, adds three cities and checks that one Tab put the focus on the list. Keys then go through
 * press, which sends each key and lets deleted widgets go before the next check. The selection is
 * read back as a store position, so reordering and removal show up as changed numbers. The focus
 * ring and the highlight are checked separately, because they follow the focus and the selection
 * respectively.
 */
#include "CollectionFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QTimer>

// The city list driven from the keyboard alone, with key presses on the real widgets.
namespace {

class ZoneListKeyboardTest : public CollectionFixture {
protected:
    // Three cities in a list that got the focus by Tab.
    void tabIntoThreeCities() {
        makeView();
        addThreeCities();
        // Handles the events queued by adding the cities, so their cards are in place before the
        // Tab arrives.
        QApplication::processEvents();
        QTest::keyClick(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), &list());
    }
    QWidget& list() const { return view->listWidget(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sends the key to the current focus widget, so once a rename field or a confirm button
        // has taken the focus, the next key reaches that widget rather than the list.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // Flushes deferred deletions, so widgets a key replaced, such as a closed editor or
        // confirmation, are gone before the test looks at the focus or the children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int selectedIndex() const {
        // Gives -1 when nothing is selected; otherwise the selected city's position in the store,
        // which changes when Ctrl+Up or Ctrl+Down moves it.
        return view->selectedID() ? int(store->indexOf(*view->selectedID())) : -1;
    }
    // The texts of the menu the key opens; the menu is closed as soon as it shows.
    QStringList menuOpenedBy(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QStringList texts;
        // The zero-delay timer fires inside the event loop that runs while the menu is shown, so
        // it reads the menu's entries and closes it, letting press return; if no pop-up is active,
        // texts stays empty.
        QTimer::singleShot(0, [&texts] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                for (const QAction* action : popup->actions())
                    if (!action->isSeparator())
                        texts << action->text();
                popup->close();
            }
        });
        press(key, modifiers);
        // The offscreen platform leaves no window active once a pop-up closed.
        activate(*window);
        return texts;
    }
};

TEST_F(ZoneListKeyboardTest, TabReachesTheListAndArrowsHomeAndEndMoveTheSelection) {
    tabIntoThreeCities();
    EXPECT_EQ(selectedIndex(), 0) << "coming in, the first city is the current one";
    EXPECT_TRUE(view->cardFor(idAt(0))->showsFocusRing());
    const struct {
        Qt::Key key;
        int selected;
    } steps[] = {
        {Qt::Key_Up, 0},   {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2},
        {Qt::Key_Home, 0}, {Qt::Key_End, 2},  {Qt::Key_Up, 1},
    };
    // The table walks the three rows: Up on the first row stays at 0, two Downs reach 2, a third
    // Down stays at 2 without wrapping, Home gives 0, End gives 2, and Up then gives 1.
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(selectedIndex(), step.selected)
            << QKeySequence(step.key).toString().toStdString();
        // Exactly one card, the selected one, may show the focus ring after each key.
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(view->cardFor(idAt(index))->showsFocusRing(), index == step.selected);
    }
    EXPECT_EQ(QApplication::focusWidget(), &list()) << "the keys stay in the list";

    list().clearFocus();
    EXPECT_FALSE(view->cardFor(idAt(1))->showsFocusRing()) << "the ring goes with the focus";
    EXPECT_TRUE(view->cardFor(idAt(1))->isHighlighted()) << "the selection stays";
}

TEST_F(ZoneListKeyboardTest, CardButtonsAreNoTabStops) {
    tabIntoThreeCities();
    // A second Tab lands on the list again, so the buttons inside the cards are not in the tab
    // chain.
    QTest::keyClick(&list(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &list()) << "the list is the window's only stop";
}

TEST_F(ZoneListKeyboardTest, ReturnEnterAndF2RenameAndTheFocusComesBackToTheList) {
    tabIntoThreeCities();
    press(Qt::Key_Down);
    // Each of the three keys opens the rename field for the second city; Escape closes it with no
    // change and hands the focus back to the list.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        press(key);
        ASSERT_EQ(view->editingID(), idAt(1));
        FocusedTextInput* field = nicknameField();
        ASSERT_NE(field, nullptr);
        // The field takes the focus a little later than the key press, so the test waits up to two
        // seconds for it.
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
        press(Qt::Key_Escape);
        EXPECT_EQ(view->editingID(), std::nullopt);
        EXPECT_EQ(QApplication::focusWidget(), &list());
    }
    // The last round commits a name: F2, typing and Return store the label on the second city.
    press(Qt::Key_F2);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return nicknameField() && nicknameField()->hasFocus(); }, 2000));
    QTest::keyClicks(nicknameField(), QStringLiteral("Kyoto"));
    press(Qt::Key_Return);
    EXPECT_EQ(store->storedZones().at(1).customLabel, QStringLiteral("Kyoto"));
    EXPECT_EQ(QApplication::focusWidget(), &list());
}

TEST_F(ZoneListKeyboardTest, DeleteAsksFirstThenReturnRemovesAndEscapeCancels) {
    tabIntoThreeCities();
    press(Qt::Key_End);
    // The id is kept so that the same city can be checked after the confirmation is cancelled and
    // again after it is removed.
    const QUuid last = idAt(2);
    press(Qt::Key_Delete);
    EXPECT_EQ(view->removingID(), last);
    auto* remove = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->objectName(), QStringLiteral("confirm-remove-city"));
    // Shift+Tab from the focused confirm button reaches the cancel button, so the two sit next to
    // each other in the focus chain.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cancel-remove-city"));
    press(Qt::Key_Escape);
    EXPECT_EQ(view->removingID(), std::nullopt);
    EXPECT_EQ(store->storedZones().size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), &list());

    press(Qt::Key_Delete);
    press(Qt::Key_Return);
    EXPECT_EQ(store->indexOf(last), -1);
    EXPECT_EQ(store->storedZones().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), &list());
    EXPECT_EQ(selectedIndex(), 1) << "the city now last is the current one";
    EXPECT_TRUE(view->cardFor(idAt(1))->showsFocusRing());

    // With the first city removed, the city that was second moves to position 0 and takes over
    // both the selection and the ring.
    press(Qt::Key_Home);
    const QUuid second = idAt(1);
    press(Qt::Key_Delete);
    press(Qt::Key_Return);
    EXPECT_EQ(selectedIndex(), 0) << "the city that took its place";
    EXPECT_EQ(idAt(0), second);
    EXPECT_TRUE(view->cardFor(second)->showsFocusRing());
}

TEST_F(ZoneListKeyboardTest, CtrlUpAndDownMoveTheSelectedCityAndKeepItSelected) {
    tabIntoThreeCities();
    // The middle city starts at position 1. Ctrl+Up moves it to 0, a second Ctrl+Up leaves it
    // there, and two Ctrl+Downs take it from 0 to 1 to 2.
    const QUuid tokyo = idAt(1);
    press(Qt::Key_Down);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(store->indexOf(tokyo), 0);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(store->indexOf(tokyo), 0) << "the first stays first";
    press(Qt::Key_Down, Qt::ControlModifier);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(store->indexOf(tokyo), 2);
    EXPECT_EQ(view->selectedID(), tokyo);
}

TEST_F(ZoneListKeyboardTest, MenuKeyAndShiftF10OpenTheSelectedCitysMenu) {
    tabIntoThreeCities();
    press(Qt::Key_Down); // Tokyo, nicknamed Home
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    // Both keys must open the same menu for the selected city. Once the menu closes, the list must
    // hold the focus again.
    for (const auto& key : keys) {
        const QStringList texts = menuOpenedBy(key.key, key.modifiers);
        EXPECT_TRUE(texts.contains(QStringLiteral("Use city name")))
            << texts.join(", ").toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Remove city…")));
        EXPECT_EQ(QApplication::focusWidget(), &list());
    }
}

} // namespace
