#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class ZoneCard;
class ZoneListModel;
class ZoneStore;
struct SavedZone;

// Makes the card of one city when the stack needs it, and names the cities that keep their card
// while out of view (a rename or removal in progress lives in its card).
class CardSource {
public:
    virtual ZoneCard* makeCard(const SavedZone& zone, QWidget* parent) = 0;
    virtual QList<QUuid> keptCards() const = 0;

protected:
    ~CardSource() = default;
};

// Stacks the city cards top to bottom with the list's insets, sliding them to their new places
// when the order changes, and takes the drops of a reordering drag: the drop row is the first row
// whose middle lies below the pointer, else the end.
//
// Only the cards in view exist: the stack is as tall as every card would make it, but builds a
// card when its row scrolls into view and drops it when it leaves, so thousands of cities cost
// little more than a window's worth. A hidden stack builds nothing. Rows without a card are
// assumed to be as tall as an ordinary card whose texts take one line each, measured once and
// again after a font or style change (a card whose subtitle takes a second line is taller);
// every layout is one pass over the rows.
class CardStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 240;

    CardStack(const ZoneStore& store, ZoneListModel& model, CardSource& source,
              QWidget* parent = nullptr);

    // The list changed: cards of cities no longer listed go, the rest take their new places
    // (sliding when `animated`).
    void listChanged(bool animated);
    // Makes the cards now in view or kept and places every card: one pass over the rows.
    void ensureCards();
    // The cards that exist, in list order.
    QList<ZoneCard*> cards() const;
    ZoneCard* cardFor(const QUuid& id) const { return m_cards.value(id); }
    // The drop row for a pointer at `y` in this widget's coordinates.
    int dropRow(int y) const;
    // Where the city's card stands (or would stand) in this widget's coordinates; empty when the
    // city is not listed.
    QRect cardArea(const QUuid& id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layoutCards(bool animated);
    void layoutOnce(bool animated);
    void measureOrdinaryCard();
    void measureRows();
    // Rows whose card should exist, ascending: those in view and the kept ones.
    QList<qsizetype> wantedRows() const;
    // Makes the cards these rows lack; true when one is not as tall as its row was assumed.
    bool makeMissingCards(const QList<qsizetype>& rows);
    void dropCardsOutside(const QList<qsizetype>& rows);
    template <typename Predicate> void dropCardsWhere(Predicate&& drops);
    int cardWidth() const;
    int cardHeight(const ZoneCard& card) const;
    // Where the row's card stands (or would stand) in this widget's coordinates.
    QRect rowRect(qsizetype row) const;
    void place(ZoneCard& card, const QRect& target, bool animated);

    const ZoneStore& m_store;
    ZoneListModel& m_model;
    CardSource& m_source;
    QHash<QUuid, ZoneCard*> m_cards;
    // Row r spans [m_tops[r], m_tops[r + 1]), insets included; one more entry than rows.
    QList<int> m_tops{0};
    int m_ordinaryHeight = 0;
    bool m_layingOut = false;
    bool m_layoutAgain = false;
};
