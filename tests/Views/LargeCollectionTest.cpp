/*
 * Tests the city collection with thousands of saved cities. It checks that only cards near the
 * view are built, that the scroll range tracks the city count, how tall unbuilt rows are guessed,
 * and that moves, drags, renames and removals deep in the list work. The list is written straight
 * into the defaults file before the view is made. The helpers then scroll the collection's scroll
 * area and compare the built cards with the store's order.
 */
#include "CollectionFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {

// Far more cities than the bound of 30 built cards the tests allow.
constexpr int cityCount = 2'000;

// Many cities of a few zones, each nicknamed by its position so the order can be read back.
SavedZoneList manyCities() {
    const QStringList zones{QStringLiteral("Asia/Tokyo"), QStringLiteral("Europe/Paris"),
                            QStringLiteral("America/New_York")};
    SavedZoneList cities;
    for (int index = 0; index < cityCount; ++index)
        cities.append({.id = QUuid::createUuid(),
                       .identifier = zones.at(index % zones.size()),
                       .customLabel = QStringLiteral("City %1").arg(index)});
    return cities;
}

} // namespace

class LargeCollectionTest : public CollectionFixture {
protected:
    void makeLargeView() {
        // Written before makeView so the new store reads all cities at construction. The ASSERT
        // confirms none were dropped, although many share a zone.
        writeSavedList(manyCities());
        makeView();
        ASSERT_EQ(store->storedZones().size(), cityCount);
    }

    QScrollBar& scrollBar() const { return *view->findChild<QScrollArea*>()->verticalScrollBar(); }
    void scrollTo(int value) {
        scrollBar().setValue(value);
        // Processing events lets the view build and drop cards for the new scroll position.
        QApplication::processEvents();
    }
    QList<ZoneCard*> existingCards() const { return view->findChildren<ZoneCard*>(); }

    // Every existing card shows its own city, and the cards stand in list order, one below the
    // other, without overlapping.
    void expectCardsInListOrder() const {
        QList<ZoneCard*> cards = existingCards();
        // Sorting by top edge lets the screen order be compared with the store order.
        std::sort(cards.begin(), cards.end(), [](const ZoneCard* a, const ZoneCard* b) {
            return a->geometry().top() < b->geometry().top();
        });
        for (qsizetype at = 0; at < cards.size(); ++at) {
            const qsizetype index = store->indexOf(cards.at(at)->id());
            ASSERT_GE(index, 0);
            // The card must show the stored zone at its own index, not a city it held before.
            EXPECT_EQ(cards.at(at)->row().content().zone, store->storedZones().at(index));
            if (at == 0)
                continue;
            EXPECT_GT(index, store->indexOf(cards.at(at - 1)->id()));
            EXPECT_GE(cards.at(at)->geometry().top(), cards.at(at - 1)->geometry().bottom());
        }
    }
    // The card of the city at `index` exists and lies inside the scrolled view.
    void expectShown(int index) const {
        const ZoneCard* card = view->cardFor(idAt(index));
        ASSERT_NE(card, nullptr) << index;
        const QWidget* viewport = view->findChild<QScrollArea*>()->viewport();
        // The card's rectangle in viewport coordinates. Intersecting means at least part of it is
        // visible.
        const QRect inView(card->mapTo(viewport, QPoint(0, 0)), card->size());
        EXPECT_TRUE(viewport->rect().intersects(inView)) << index;
    }
};

TEST_F(LargeCollectionTest, OnlyTheCardsInViewAreBuiltWhereverTheListIsScrolled) {
    makeLargeView();
    // A window's worth, not one card per city.
    EXPECT_LT(existingCards().size(), 30);
    expectShown(0);
    expectCardsInListOrder();

    // Visits the bottom, the middle and then the top, in that order.
    for (const int value : {scrollBar().maximum(), scrollBar().maximum() / 2, 0}) {
        scrollTo(value);
        EXPECT_LT(existingCards().size(), 30) << value;
        expectCardsInListOrder();
    }
    scrollTo(scrollBar().maximum());
    expectShown(cityCount - 1);
    // At the bottom, the first city's card is no longer built.
    EXPECT_EQ(view->cardFor(idAt(0)), nullptr);
}

TEST_F(LargeCollectionTest, TheScrollRangeFollowsTheNumberOfCities) {
    makeLargeView();
    const int full = scrollBar().maximum();
    ASSERT_GT(full, 0);
    const QUuid last = idAt(cityCount - 1);
    // Removing the first city moves the last one from index 1999 to 1998 and shortens the range.
    store->removeZone(idAt(0));
    QApplication::processEvents();
    EXPECT_LT(scrollBar().maximum(), full);
    scrollTo(scrollBar().maximum());
    EXPECT_EQ(idAt(cityCount - 2), last);
    expectShown(cityCount - 2);
}

// The cards in view all have a subtitle on two lines; the rows below them, not built yet, are
// cities whose subtitle takes one line. Their rows are guessed as tall as their cards turn out,
// whichever cards the guess was made beside.
TEST_F(LargeCollectionTest, RowsWithoutACardAreAsTallAsACardOnOneLine) {
    SavedZoneList cities;
    for (int index = 0; index < 200; ++index) {
        const bool twoLines = index < 20;
        cities.append(
            {.id = QUuid::createUuid(),
             .identifier = twoLines ? QStringLiteral("Pacific/Kiritimati") : QStringLiteral("UTC"),
             .customLabel =
                 twoLines ? std::optional(QStringLiteral("Island %1").arg(index)) : std::nullopt});
    }
    writeSavedList(cities);
    makeView();
    const auto* stack = view->findChild<CardStack*>();
    const QUuid last = idAt(199);
    // The last of 200 rows has no card while the list is at the top, so its area is only a guess.
    ASSERT_EQ(view->cardFor(last), nullptr);
    const int guessed = stack->cardArea(last).height();

    scrollTo(scrollBar().maximum());
    const ZoneCard* card = view->cardFor(last);
    ASSERT_NE(card, nullptr);
    // Once built, the one-line card is exactly as tall as the guess, even though the guess was
    // made beside two-line cards.
    EXPECT_EQ(card->height(), guessed);
    scrollTo(0);
    EXPECT_GT(view->cardFor(idAt(0))->height(), guessed);
}

TEST_F(LargeCollectionTest, MovesDeepInTheListReorderTheShownCards) {
    makeLargeView();
    scrollTo(scrollBar().maximum());
    const QUuid last = idAt(cityCount - 1);
    const QUuid beforeLast = idAt(cityCount - 2);

    // Moves the last city one place up. The selection and the highlight follow it.
    view->move(last, -1);
    EXPECT_EQ(idAt(cityCount - 2), last);
    EXPECT_EQ(idAt(cityCount - 1), beforeLast);
    EXPECT_EQ(view->selectedID(), last);
    EXPECT_TRUE(view->cardFor(last)->isHighlighted());
    expectCardsInListOrder();

    // A drag onto a card deep in the list puts the dragged city in front of it.
    const int target = cityCount - 3;
    const QUuid targetID = idAt(target);
    const QUuid dragged = idAt(0);
    // A drop on the upper quarter places the city before the target. Index 0 leaves, so the target
    // shifts to 1996 and the dragged city lands at 1995.
    dragCard(0, upperQuarterOf(target));
    EXPECT_EQ(store->indexOf(dragged) + 1, store->indexOf(targetID));
    EXPECT_EQ(view->selectedID(), dragged);
    expectCardsInListOrder();
}

TEST_F(LargeCollectionTest, ARenameOrRemovalKeepsItsCardWhileScrolledAway) {
    makeLargeView();
    // Typing replaces the selected name, so the stored nickname is the typed text without its
    // leading space.
    FocusedTextInput* field = renameAndType(1, QStringLiteral(" Home"));
    ASSERT_NE(field, nullptr);
    scrollTo(scrollBar().maximum());
    // The card being renamed stays built even when scrolled far away, and it keeps the same field.
    ASSERT_NE(view->cardFor(idAt(1)), nullptr);
    EXPECT_EQ(nicknameField(), field);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(store->storedZones().at(1).customLabel, QStringLiteral("Home"));

    const QUuid removed = idAt(2);
    // The removal stays pending, and its card is kept through scrolling away and back.
    view->requestRemoval(removed);
    scrollTo(0);
    scrollTo(scrollBar().maximum());
    ZoneCard* card = view->cardFor(removed);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isRemovalPending());
    scrollTo(0);
    // The very same card object, not a rebuilt one.
    EXPECT_EQ(view->cardFor(removed), card);
    expectShown(2);
}

TEST_F(LargeCollectionTest, TabbingOutOfTheListLeavesItWhereItWasScrolled) {
    makeLargeView();
    auto* after = new QPushButton(QStringLiteral("After"), window.get());
    after->show();
    view->listWidget().setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(scrollBar().value(), 0);
    QTest::keyClick(&view->listWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), after);
    // Leaving the list by Tab must not scroll it.
    EXPECT_EQ(scrollBar().value(), 0);
    expectShown(0);
}
