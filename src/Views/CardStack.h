#pragma once

#include <QList>
#include <QWidget>

class ZoneCard;
class ZoneListModel;

// Stacks the city cards top to bottom with the list's insets, sliding them to their new places
// when the order changes, and takes the drops of a reordering drag: the drop row is the first
// card whose middle lies below the pointer, else the end.
class CardStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 240;

    CardStack(ZoneListModel& model, QWidget* parent = nullptr);

    // The cards in list order; animated moves slide cards already shown to their new places.
    void setCards(const QList<ZoneCard*>& cards, bool animated);
    const QList<ZoneCard*>& cards() const;
    // The drop row for a pointer at `y` in this widget's coordinates.
    int dropRow(int y) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void relayout(bool animated);
    void place(ZoneCard& card, const QRect& target, bool animated);

    ZoneListModel& m_model;
    QList<ZoneCard*> m_cards;
    QList<ZoneCard*> m_placed;
};
