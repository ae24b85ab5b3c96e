/*
 * Tests the city list view through CollectionFixture: renaming in an inline field, removal
 * confirmation, pinning, dragging, accessible and menu moves, the slide animation, copying times,
 * the empty and recovery states, and scrolling. Most tests make the view, add three cities, act on
 * real widgets or on the view's methods, and then check the store, where idAt reads ids by
 * position. EventCounter and settleLayouts count layout requests, so a test can show that a clock
 * tick lays nothing out.
 */
#include "CollectionFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// The nickname at a position in the store's order; nullopt when the city has no nickname.
std::optional<QString> nickname(const ZoneStore& store, int index) {
    return store.storedZones().at(index).customLabel;
}

// Returns the first action with exactly that text, or null; callers that trigger it directly rely
// on it existing.
QAction* menuAction(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Counts the events of one type a widget receives.
class EventCounter : public QObject {
public:
    // A filter installed on qApp sees the events of every object in the application.
    EventCounter(QObject& target, QEvent::Type type) : m_type(type) {
        target.installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The event is counted but never consumed, so it still reaches its target.
        count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
};

// Runs the posted events until a round delivers no layout request anywhere: a layout that asks
// its parent for another always goes through one, so nothing is left to lay out.
void settleLayouts() {
    // seen starts at -1 so at least one round runs; the loop ends after a round in which the count
    // did not grow.
    EventCounter requests(*qApp, QEvent::LayoutRequest);
    int seen = -1;
    while (requests.count != seen) {
        seen = requests.count;
        QApplication::processEvents();
    }
}

} // namespace

class ZoneCollectionViewTest : public CollectionFixture {};

// The field opens holding the shown name, all selected, so typing replaces it. Return stores the
// draft and ends editing, but the field is deleted later, so deferred deletes are flushed before
// checking it is gone. Escape keeps the old nickname and clears the draft.
TEST_F(ZoneCollectionViewTest, ReturnSavesTheTypedNicknameAndEscapeDropsIt) {
    makeView();
    addThreeCities();

    FocusedTextInput* field = startRenaming(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Los Angeles"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("Los Angeles"));
    QTest::keyClicks(field, QStringLiteral("Work"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(nickname(*store, 0), QStringLiteral("Work"));
    EXPECT_FALSE(view->editingID());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nicknameField(), nullptr);

    field = startRenaming(1);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Office"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(nickname(*store, 1), QStringLiteral("Home"));
    EXPECT_FALSE(view->editingID());
    EXPECT_EQ(view->draftName(), QString());
}

// The draft is trimmed first; a draft that then equals the city name exactly, or is empty, clears
// the nickname, while "los angeles" differs in case and is kept as a nickname.
TEST_F(ZoneCollectionViewTest, DraftsThatNameTheCityClearTheNickname) {
    struct Case {
        QString typed;
        std::optional<QString> stored;
    };
    const Case cases[] = {{QStringLiteral("Los Angeles"), std::nullopt},
                          {QStringLiteral("  Los Angeles  "), std::nullopt},
                          {QStringLiteral("los angeles"), QStringLiteral("los angeles")},
                          {QStringLiteral("   "), std::nullopt},
                          {QStringLiteral(" LA "), QStringLiteral("LA")}};
    makeView();
    store->addZone(QStringLiteral("America/Los_Angeles"), QStringLiteral("Old"), false);
    for (const Case& c : cases) {
        // The nickname is reset before each case so every draft has something to change.
        store->rename(idAt(0), QStringLiteral("Old"));
        FocusedTextInput* field = renameAndType(0, c.typed);
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(nickname(*store, 0), c.stored) << c.typed.toStdString();
        QApplication::processEvents();
    }
}

// Both Save and another row's Pin button must commit the draft exactly once; the Pin click must
// also still pin the second city, while Save pins nothing.
TEST_F(ZoneCollectionViewTest, ClickingSaveOrAnotherRowsButtonSavesTheDraftOnce) {
    struct Case {
        QString button;
        bool reachesThePin;
    };
    const Case cases[] = {{QStringLiteral("Save name (Return)"), false},
                          {QStringLiteral("Pin Home"), true}};
    for (const Case& c : cases) {
        makeView();
        addThreeCities();
        QSignalSpy saves(&view->cardFor(idAt(0))->row(), &ZoneRow::saveRenameRequested);
        ASSERT_NE(renameAndType(0, QStringLiteral("Work")), nullptr);

        auto* button = findByAccessibleName<QToolButton>(c.button);
        ASSERT_NE(button, nullptr) << c.button.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(saves.count(), 1) << c.button.toStdString();
        EXPECT_EQ(nickname(*store, 0), QStringLiteral("Work"));
        EXPECT_EQ(store->storedZones().at(1).isPinned, c.reachesThePin);

        // The window losing its activation afterwards does not commit the ended edit again.
        QWidget other;
        other.show();
        activate(other);
        EXPECT_EQ(saves.count(), 1) << c.button.toStdString();
        // Each case starts again from a new view with no cities.
        closeViewAndForgetCities();
    }
}

// Opening a second rename saves the first draft before the second field opens with the second
// city's name.
TEST_F(ZoneCollectionViewTest, DoubleClickingAnotherCardSavesTheFirstAndEditsTheSecond) {
    makeView();
    addThreeCities();
    FocusedTextInput* field = renameAndType(0, QStringLiteral("Work"));
    ASSERT_NE(field, nullptr);

    field = startRenaming(1);
    EXPECT_EQ(nickname(*store, 0), QStringLiteral("Work"));
    EXPECT_EQ(view->editingID(), idAt(1));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Home"));
}

// Opening a removal confirmation drops the rename in progress without saving it, marks the card
// pending and turns dragging off. Cancel keeps all three cities, starting a rename hides a
// confirmation, and Remove finally deletes the second city.
TEST_F(ZoneCollectionViewTest, RemovalAsksFirstAndDropsARenameInProgress) {
    makeView();
    addThreeCities();
    FocusedTextInput* field = renameAndType(0, QStringLiteral("Work"));
    ASSERT_NE(field, nullptr);

    auto menu = view->contextMenu({idAt(1)});
    menuAction(*menu, QStringLiteral("Remove city…"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(nickname(*store, 0), std::nullopt);
    EXPECT_FALSE(view->editingID());
    EXPECT_TRUE(view->cardFor(idAt(1))->isRemovalPending());
    // Row 0 is not the card pending removal, yet it loses its drag flag too.
    EXPECT_FALSE(view->listModel().flags(view->listModel().index(0)) & Qt::ItemIsDragEnabled);

    auto* cancel = view->cardFor(idAt(1))->findChild<QPushButton*>();
    ASSERT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(store->storedZones().size(), 3);
    EXPECT_FALSE(view->removingID());

    menu = view->contextMenu({idAt(1)});
    menuAction(*menu, QStringLiteral("Remove city…"))->trigger();
    // Starting a rename hides the confirmation.
    view->beginRename(idAt(2));
    EXPECT_FALSE(view->removingID());
    view->cancelRename();

    const QUuid removed = idAt(1);
    // The same menu is triggered again, still bound to the second city.
    menuAction(*menu, QStringLiteral("Remove city…"))->trigger();
    QPushButton* remove = nullptr;
    // The loop keeps the last button on the card titled Remove.
    for (auto* button : view->cardFor(removed)->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Remove"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(identifiers(),
              (QStringList{QStringLiteral("America/Los_Angeles"), QStringLiteral("Europe/Paris")}));
    EXPECT_FALSE(view->removingID());
}

TEST_F(ZoneCollectionViewTest, ThePinButtonAndTheMenuTogglePinning) {
    makeView();
    addThreeCities();
    QTest::mouseClick(findByAccessibleName<QToolButton>(QStringLiteral("Pin Los Angeles")),
                      Qt::LeftButton);
    EXPECT_TRUE(store->storedZones().at(0).isPinned);
    auto* unpin = findByAccessibleName<QToolButton>(QStringLiteral("Unpin Los Angeles"));
    ASSERT_NE(unpin, nullptr);
    EXPECT_EQ(unpin->toolTip(), QStringLiteral("Unpin from menu bar"));

    auto menu = view->contextMenu({idAt(0)});
    menuAction(*menu, QStringLiteral("Unpin from menu bar"))->trigger();
    EXPECT_FALSE(store->storedZones().at(0).isPinned);
}

// Dropping on a card's upper quarter places the dragged card before it. The moved city is then
// found by its id and must be selected and highlighted, and a drop onto its own place leaves the
// order alone.
TEST_F(ZoneCollectionViewTest, DraggingACardMovesItByIdentityAndSelectsIt) {
    struct Case {
        const char* what;
        int dragged;
        // The card whose upper quarter takes the drop; -1 drops below the last card.
        int droppedOn;
        QStringList order;
    };
    const QString la = QStringLiteral("America/Los_Angeles");
    const QString tokyo = QStringLiteral("Asia/Tokyo");
    const QString paris = QStringLiteral("Europe/Paris");
    const Case cases[] = {{"first below the last", 0, -1, {tokyo, paris, la}},
                          {"last to the top", 2, 0, {paris, la, tokyo}},
                          {"first in front of the last", 0, 2, {tokyo, la, paris}},
                          {"onto its own place", 1, 1, {la, tokyo, paris}}};
    for (const Case& c : cases) {
        makeView();
        addThreeCities();
        const QUuid dragged = idAt(c.dragged);
        const QPoint target =
            c.droppedOn < 0 ? QPoint(100, window->height() - 10) : upperQuarterOf(c.droppedOn);
        dragCard(c.dragged, target);
        EXPECT_EQ(identifiers(), c.order) << c.what;
        EXPECT_EQ(view->selectedID(), dragged) << c.what;
        EXPECT_TRUE(view->cardFor(dragged)->isHighlighted()) << c.what;
        closeViewAndForgetCities();
    }
}

// A pending rename and then a pending removal each block the drag, so the order stays unchanged.
TEST_F(ZoneCollectionViewTest, NoCardCanBeDraggedWhileARenameOrRemovalIsPending) {
    makeView();
    addThreeCities();
    const QStringList original = identifiers();
    view->beginRename(idAt(1));
    dragCard(0, QPoint(100, window->height() - 10));
    EXPECT_EQ(identifiers(), original);

    view->requestRemoval(idAt(1));
    dragCard(0, QPoint(100, window->height() - 10));
    EXPECT_EQ(identifiers(), original);
}

TEST_F(ZoneCollectionViewTest, HoveringOneCardWhileAnotherIsSelectedHighlightsBoth) {
    makeView();
    addThreeCities();
    ZoneCard* selected = view->cardFor(idAt(0));
    ZoneCard* hovered = view->cardFor(idAt(2));
    // The click at (60, 12) selects the first card; the synthetic enter and leave events then
    // switch only the third card's hover highlight, while the selection keeps its own.
    QTest::mouseClick(selected, Qt::LeftButton, {}, QPoint(60, 12));
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), hovered->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(hovered, &enter);
    EXPECT_TRUE(selected->isHighlighted());
    EXPECT_TRUE(hovered->isHighlighted());
    EXPECT_FALSE(view->cardFor(idAt(1))->isHighlighted());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hovered, &leave);
    EXPECT_FALSE(hovered->isHighlighted());
    EXPECT_TRUE(selected->isHighlighted());
}

// Moving the first card up changes nothing and its menu item is disabled; moving the second down
// makes it last and selects it, after which Move down is disabled and Move up returns it to
// position 1.
TEST_F(ZoneCollectionViewTest, MoveUpAndDownStepOnePlaceAndStopAtTheEnds) {
    makeView();
    addThreeCities();
    const QUuid first = idAt(0);
    const QUuid second = idAt(1);

    // Assistive technology reaches the named actions through the card's accessible interface.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(view->cardFor(first));
    ASSERT_NE(spoken, nullptr);
    ASSERT_NE(spoken->actionInterface(), nullptr);
    for (const char* name : {"Rename", "Move up", "Move down"})
        EXPECT_TRUE(spoken->actionInterface()->actionNames().contains(name)) << name;
    spoken->actionInterface()->doAction(QStringLiteral("Move up"));
    EXPECT_EQ(idAt(0), first);
    EXPECT_FALSE(menuAction(*view->contextMenu({first}), QStringLiteral("Move up"))->isEnabled());

    QAccessible::queryAccessibleInterface(view->cardFor(second))
        ->actionInterface()
        ->doAction(QStringLiteral("Move down"));
    EXPECT_EQ(idAt(2), second);
    EXPECT_EQ(view->selectedID(), second);
    EXPECT_FALSE(
        menuAction(*view->contextMenu({second}), QStringLiteral("Move down"))->isEnabled());

    menuAction(*view->contextMenu({second}), QStringLiteral("Move up"))->trigger();
    EXPECT_EQ(idAt(1), second);
}

TEST_F(ZoneCollectionViewTest, AMovedCardSlidesToItsNewPlaceThroughTheRefreshesThatFollow) {
    accessibility.setValues({});
    makeView();
    addThreeCities();
    QApplication::processEvents();
    const QUuid moved = idAt(0);
    ZoneCard* card = view->cardFor(moved);
    const int startTop = card->y();
    // Only a running animation that is a direct child of the card counts as a slide.
    const auto sliding = [card] {
        for (const auto* slide :
             card->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
            if (slide->state() == QAbstractAnimation::Running)
                return true;
        return false;
    };

    // Moving selects the card, which refreshes every card right after the list changed.
    menuAction(*view->contextMenu({moved}), QStringLiteral("Move down"))->trigger();
    ASSERT_EQ(idAt(1), moved);
    // Right after the move the card must still be at its old top with a slide running.
    EXPECT_TRUE(sliding()) << "the refresh after the move cut the slide short";
    EXPECT_EQ(card->y(), startTop) << "the card jumped instead of sliding";
    // A tick of the clock refreshes the cards again while the card slides.
    store->setFormat(MenuBarFormat::labelTime24Seconds);
    EXPECT_TRUE(sliding()) << "a refresh while sliding cut the slide short";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !sliding(); }, 2000));
    // When the slide ends the card sits between its new neighbours.
    EXPECT_GT(card->y(), view->cardFor(idAt(0))->y());
    EXPECT_LT(card->y(), view->cardFor(idAt(2))->y());
}

TEST_F(ZoneCollectionViewTest, TheMenuBelongsToTheHighestListedCity) {
    makeView();
    addThreeCities();
    // An empty id list or an unknown id gives no menu; with several ids the menu belongs to the
    // one listed highest, here idAt(1) although it is passed second.
    EXPECT_EQ(view->contextMenu({}), nullptr);
    EXPECT_EQ(view->contextMenu({QUuid::createUuid()}), nullptr);
    auto menu = view->contextMenu({idAt(2), idAt(1)});
    ASSERT_NE(menu, nullptr);
    // Only the nicknamed city offers its city name back.
    menuAction(*menu, QStringLiteral("Use city name"))->trigger();
    EXPECT_EQ(nickname(*store, 1), std::nullopt);
}

TEST_F(ZoneCollectionViewTest, CopyTimePutsTheNameAndTimeOnTheClipboard) {
    makeView();
    addThreeCities();
    QClipboard* clipboard = QApplication::clipboard();
    view->copyTime(idAt(1));
    // The copied text is the shown name and the time in the store's format, so switching to a
    // format with seconds adds them.
    EXPECT_EQ(clipboard->text(), QStringLiteral("Home 05:09"));
    store->setFormat(MenuBarFormat::labelTime24Seconds);
    view->copyTime(idAt(0));
    EXPECT_EQ(clipboard->text(), QStringLiteral("Los Angeles 13:09:30"));
}

// A city whose zone is unknown shows --:-- as its spoken time, shows its raw identifier as a label
// and is not marked local.
TEST_F(ZoneCollectionViewTest, ACityOfAnUnknownZoneShowsDashesAndCopiesNothing) {
    const QString unknown = QStringLiteral("Mars/Olympus_Mons");
    writeSavedList({{.id = QUuid::createUuid(),
                     .identifier = unknown,
                     .customLabel = QStringLiteral("Base")}});
    makeView();
    ASSERT_EQ(identifiers(), QStringList{unknown});
    ZoneCard* card = view->cardFor(idAt(0));
    EXPECT_NE(findByAccessibleName<QLabel>(QStringLiteral("Time in Base: --:--")), nullptr);
    // The raw identifier, without the city-name prefix a nickname otherwise brings.
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(unknown)) << texts.join(u'|').toStdString();
    EXPECT_FALSE(card->row().content().isLocal);

    QClipboard* clipboard = QApplication::clipboard();
    // A known value on the clipboard shows that neither the method nor the menu writes anything.
    clipboard->setText(QStringLiteral("kept"));
    view->copyTime(idAt(0));
    menuAction(*view->contextMenu({idAt(0)}), QStringLiteral("Copy time"))->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
}

// Every row keeps its time's room fixed, so a new time repaints the times and lays nothing out:
// in a long list a layout at every second would measure every card in view again.
TEST_F(ZoneCollectionViewTest, AClockTickChangesTheTimesWithoutLayingOutTheList) {
    // Counting starts only after the layouts settle, under a format with seconds so that each
    // second changes the text; after one second the new time must show while the card stack
    // receives no layout request.
    makeView();
    addThreeCities();
    store->setFormat(MenuBarFormat::labelTime24Seconds);
    settleLayouts();
    auto* stack = view->findChild<CardStack*>();
    ASSERT_NE(stack, nullptr);
    EventCounter stackLayouts(*stack, QEvent::LayoutRequest);

    now = now.addSecs(1);
    clock.refresh();
    settleLayouts();
    EXPECT_NE(findByAccessibleName<QLabel>(QStringLiteral("Time in Paris: 21:09:31")), nullptr);
    EXPECT_EQ(stackLayouts.count, 0);
}

TEST_F(ZoneCollectionViewTest, OnlyTheSettingsCardsShowTheIdentifierLine) {
    for (const bool showsIdentifiers : {false, true}) {
        // The flag given to makeView decides whether the visible identifier label appears.
        makeView(showsIdentifiers);
        store->addZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Home"), false);
        bool shown = false;
        for (const QLabel* label : view->cardFor(idAt(0))->findChildren<QLabel*>())
            shown |= label->isVisible() && label->text() == QStringLiteral("Asia/Tokyo");
        EXPECT_EQ(shown, showsIdentifiers);
        closeViewAndForgetCities();
    }
}

TEST_F(ZoneCollectionViewTest, EmptyListShowsTheEmptyStateAndTheLocalCityIsMarked) {
    makeView();
    auto* states = view->findChild<QStackedWidget*>();
    EXPECT_EQ(states->currentWidget()->objectName(), QStringLiteral("city-list-empty-state"));
    addThreeCities();
    EXPECT_NE(states->currentWidget()->objectName(), QStringLiteral("city-list-empty-state"));
    auto* badge =
        window->findChild<QWidget*>(QStringLiteral("local-time-zone-America/Los_Angeles"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FALSE(
        window->findChild<QWidget*>(QStringLiteral("local-time-zone-Asia/Tokyo"))->isVisible());
}

// A string in place of the saved list makes the store need recovery. Start reveals the
// confirmation and Cancel hides it again.
TEST_F(ZoneCollectionViewTest, TheRecoveryBannerStartsANewListOrShowsTheStoresMessage) {
    defaults.set(QStringLiteral("quorvel.zones"), PlistValue::string(QStringLiteral("garbage")));
    makeView();
    ASSERT_TRUE(store->needsStorageRecovery());
    auto* start = window->findChild<QPushButton*>(QStringLiteral("recover-city-storage"));
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cancel-city-recovery"));
    auto* confirm = window->findChild<QPushButton*>(QStringLiteral("confirm-city-recovery"));
    ASSERT_TRUE(start && cancel && confirm);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(confirm->isVisible());

    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(confirm->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(confirm->isVisible());
    EXPECT_TRUE(start->isVisible());

    // Another writer changed the saved data: the store refuses and says so.
    defaults.set(QStringLiteral("quorvel.zones"), PlistValue::string(QStringLiteral("other")));
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(store->needsStorageRecovery());
    EXPECT_FALSE(view->confirmsStorageReset());
    ASSERT_TRUE(store->recoveryMessage());
    bool messageShown = false;
    for (auto* label : window->findChildren<QLabel*>())
        messageShown |= label->isVisible() && label->text() == *store->recoveryMessage();
    EXPECT_TRUE(messageShown);

    // The window goes before the store is cleared, and the same damage is written again so a new
    // view can confirm a reset that the store accepts, ending on the empty list.
    window.reset();
    store = nullptr;
    defaults.set(QStringLiteral("quorvel.zones"), PlistValue::string(QStringLiteral("garbage")));
    makeView();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("recover-city-storage")),
                      Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("confirm-city-recovery")),
                      Qt::LeftButton);
    EXPECT_FALSE(store->needsStorageRecovery());
    EXPECT_EQ(view->findChild<QStackedWidget*>()->currentWidget()->objectName(),
              QStringLiteral("city-list-empty-state"));
}

// Hiding the view saves the draft as the nickname and ends editing.
TEST_F(ZoneCollectionViewTest, HidingTheViewSavesTheRenameAndClosesConfirmations) {
    makeView();
    addThreeCities();
    FocusedTextInput* field = renameAndType(2, QStringLiteral("Base"));
    ASSERT_NE(field, nullptr);
    view->hide();
    EXPECT_EQ(nickname(*store, 2), QStringLiteral("Base"));
    EXPECT_FALSE(view->editingID());
}

namespace {
// The visible part of the list: the scroll area's viewport, in the view's coordinates.
QRect shownPartOf(const ZoneCollectionView& view) {
    const auto* scroll = view.findChild<QScrollArea*>();
    const QWidget* viewport = scroll->viewport();
    // Mapped from the viewport's origin into the view, the same way card rectangles are mapped for
    // comparison.
    return QRect(viewport->mapTo(&view, QPoint()), viewport->size());
}

class ZoneCollectionScrollTest : public CollectionFixture {
protected:
    // More cards than the window shows at once.
    void showSixCitiesInAShortWindow() {
        makeView();
        // The window and the view are both cut to 300 pixels high so six cards overflow them.
        window->resize(420, 300);
        view->resize(420, 300);
        for (const char* zone : {"Asia/Tokyo", "Europe/Paris", "Europe/London", "America/Chicago",
                                 "Australia/Sydney", "Africa/Cairo"})
            store->addZone(QString::fromLatin1(zone), std::nullopt, false);
    }
};
} // namespace

// The last card starts out of view; requesting its removal must scroll until the whole card shows,
// which is waited for because the scroll can finish after the call, and its confirm button must
// have a visible region.
TEST_F(ZoneCollectionScrollTest, TheListScrollsToARemovalConfirmationBelowItsEnd) {
    showSixCitiesInAShortWindow();
    const QUuid last = idAt(5);
    view->requestRemoval(last);
    const ZoneCard* card = view->cardFor(last);
    const auto cardArea = [&] { return QRect(card->mapTo(view, QPoint()), card->size()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownPartOf(*view).contains(cardArea()); }, 2000))
        << "the confirmed card stays out of sight";
    const auto* confirm = card->findChild<QPushButton*>(QStringLiteral("confirm-remove-city"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->visibleRegion().isEmpty());
}

// After the list shrinks to one card while hidden, showing the view again must leave a scroll
// range of 0 with the remaining card inside the viewport.
TEST_F(ZoneCollectionScrollTest, AListThatShrankWhileHiddenScrollsOnlyOverWhatIsLeft) {
    showSixCitiesInAShortWindow();
    QApplication::processEvents();
    const QScrollBar* bar = view->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "six cards fill more than the window";

    view->hide(); // as when another settings tab is shown
    while (store->storedZones().size() > 1)
        store->removeZone(idAt(0));
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0) << "the one card left cannot be scrolled out of view";
    EXPECT_TRUE(shownPartOf(*view).contains(
        QRect(view->cardFor(idAt(0))->mapTo(view, QPoint()), view->cardFor(idAt(0))->size())));
}
