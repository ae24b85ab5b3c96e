#include "CardStack.h"

#include "Model/ZoneStore.h"
#include "ZoneCard.h"
#include "ZoneListModel.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QSet>
#include <algorithm>

namespace {
constexpr int verticalInset = 4;
constexpr int horizontalInset = 20;
// Cards are made this far beyond each edge of the view, so a short scroll finds them ready.
constexpr int overscan = 160;
} // namespace

CardStack::CardStack(const ZoneStore& store, ZoneListModel& model, CardSource& source,
                     QWidget* parent)
    : QWidget(parent), m_store(store), m_model(model), m_source(source) {
    setAcceptDrops(true);
}

QList<ZoneCard*> CardStack::cards() const {
    QList<ZoneCard*> ordered = m_cards.values();
    std::sort(ordered.begin(), ordered.end(), [this](const ZoneCard* a, const ZoneCard* b) {
        return m_store.indexOf(a->id()) < m_store.indexOf(b->id());
    });
    return ordered;
}

template <typename Predicate> void CardStack::dropCardsWhere(Predicate&& drops) {
    // Taken out of the table first: hiding a card may move the focus and so call back here.
    QList<ZoneCard*> dropped;
    for (auto card = m_cards.begin(); card != m_cards.end();) {
        if (drops(card.key())) {
            dropped.append(card.value());
            card = m_cards.erase(card);
        } else {
            ++card;
        }
    }
    for (ZoneCard* card : dropped) {
        // Hiding a card that holds the focus would hand it to the next card in the chain,
        // which the scroll area then scrolls back into view; the focus just leaves instead.
        if (QWidget* focused = QApplication::focusWidget(); focused && card->isAncestorOf(focused))
            focused->clearFocus();
        // The card's own button may have sent the signal that led here.
        card->hide();
        card->deleteLater();
    }
}

void CardStack::listChanged(bool animated) {
    dropCardsWhere([this](const QUuid& id) { return m_store.indexOf(id) < 0; });
    layoutCards(animated);
}

void CardStack::ensureCards() {
    layoutCards(false);
}

void CardStack::layoutCards(bool animated) {
    // A hidden stack makes no card; it is laid out when shown.
    if (!isVisible())
        return;
    // Dropping a card may move the focus, and a resize follows the new height: what they ask
    // for is done once the current pass ends, never inside it.
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    m_layingOut = true;
    do {
        m_layoutAgain = false;
        layoutOnce(animated);
    } while (m_layoutAgain);
    m_layingOut = false;
}

void CardStack::layoutOnce(bool animated) {
    if (!m_ordinaryHeight)
        measureOrdinaryCard();
    measureRows();
    const QList<qsizetype> rows = wantedRows();
    dropCardsOutside(rows);
    QSet<ZoneCard*> placedBefore;
    for (ZoneCard* card : std::as_const(m_cards))
        placedBefore.insert(card);
    if (makeMissingCards(rows))
        measureRows();
    const SavedZoneList& zones = m_store.storedZones();
    for (const qsizetype row : rows) {
        ZoneCard* card = m_cards.value(zones.at(row).id);
        place(*card, rowRect(row), animated && placedBefore.contains(card));
        card->show();
    }
    setMinimumHeight(m_tops.last());
}

// Ordinary cards (no rename, no removal) are all as tall while their texts take one line each;
// one is made to learn how tall, at a width where none of its texts needs a second line. Taken
// from whichever cards happen to exist, the guess would change with the scrolling.
void CardStack::measureOrdinaryCard() {
    const SavedZoneList& zones = m_store.storedZones();
    const QList<QUuid> kept = m_source.keptCards();
    for (const SavedZone& zone : zones) {
        if (kept.contains(zone.id))
            continue;
        ZoneCard* card = m_cards.value(zone.id);
        if (!card)
            card = m_cards.insert(zone.id, m_source.makeCard(zone, this)).value();
        m_ordinaryHeight = card->hasHeightForWidth() ? card->heightForWidth(QWIDGETSIZE_MAX)
                                                     : card->sizeHint().height();
        return;
    }
}

void CardStack::measureRows() {
    const SavedZoneList& zones = m_store.storedZones();
    const int stride = m_ordinaryHeight + 2 * verticalInset;
    QList<int> heights(zones.size(), stride);
    for (auto card = m_cards.cbegin(); card != m_cards.cend(); ++card) {
        const qsizetype row = m_store.indexOf(card.key());
        if (row >= 0)
            heights[row] = cardHeight(*card.value()) + 2 * verticalInset;
    }
    m_tops.resize(zones.size() + 1);
    m_tops[0] = 0;
    for (qsizetype row = 0; row < zones.size(); ++row)
        m_tops[row + 1] = m_tops[row] + heights[row];
}

QList<qsizetype> CardStack::wantedRows() const {
    const int viewHeight = parentWidget() ? parentWidget()->height() : height();
    const int viewTop = std::max(0, -y()) - overscan;
    const int viewBottom = std::max(0, -y()) + viewHeight + overscan;
    // Rows whose span meets [viewTop, viewBottom).
    const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, viewTop);
    const auto end = std::lower_bound(m_tops.cbegin(), m_tops.cend() - 1, viewBottom);
    QList<qsizetype> rows;
    for (auto top = first == m_tops.cbegin() ? first : first - 1; top < end; ++top)
        rows.append(top - m_tops.cbegin());
    for (const QUuid& id : m_source.keptCards()) {
        const qsizetype row = m_store.indexOf(id);
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CardStack::dropCardsOutside(const QList<qsizetype>& rows) {
    QSet<QUuid> wanted;
    for (const qsizetype row : rows)
        wanted.insert(m_store.storedZones().at(row).id);
    dropCardsWhere([&wanted](const QUuid& id) { return !wanted.contains(id); });
}

bool CardStack::makeMissingCards(const QList<qsizetype>& rows) {
    bool heightsDiffer = false;
    for (const qsizetype row : rows) {
        const SavedZone& zone = m_store.storedZones().at(row);
        if (m_cards.contains(zone.id))
            continue;
        ZoneCard* card = m_source.makeCard(zone, this);
        m_cards.insert(zone.id, card);
        heightsDiffer |= cardHeight(*card) != rowRect(row).height();
    }
    return heightsDiffer;
}

int CardStack::cardWidth() const {
    return std::max(0, width() - 2 * horizontalInset);
}

// A card's text may take a second line when the card is narrow.
int CardStack::cardHeight(const ZoneCard& card) const {
    return card.hasHeightForWidth() ? card.heightForWidth(cardWidth()) : card.sizeHint().height();
}

QRect CardStack::rowRect(qsizetype row) const {
    return QRect(horizontalInset, m_tops.at(row) + verticalInset, cardWidth(),
                 m_tops.at(row + 1) - m_tops.at(row) - 2 * verticalInset);
}

void CardStack::place(ZoneCard& card, const QRect& target, bool animated) {
    for (auto* running :
         card.findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A slide already heading there goes on: every refresh lays the cards out again.
        if (running->state() == QAbstractAnimation::Running &&
            running->endValue().toRect() == target)
            return;
        // Any other would overwrite the new place when it ends.
        running->stop();
    }
    if (!animated || card.geometry().top() == target.top()) {
        card.setGeometry(target);
        return;
    }
    auto* slide = new QPropertyAnimation(&card, "geometry", &card);
    slide->setDuration(animationMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(
        QRect(target.left(), card.geometry().top(), target.width(), target.height()));
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect CardStack::cardArea(const QUuid& id) const {
    const qsizetype row = m_store.indexOf(id);
    return row >= 0 && row + 1 < m_tops.size() ? rowRect(row) : QRect();
}

int CardStack::dropRow(int y) const {
    // The first row whose middle lies below `y`, found by halving.
    const qsizetype rows = m_tops.size() - 1;
    qsizetype low = 0;
    qsizetype high = rows;
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (y < (m_tops.at(middle) + m_tops.at(middle + 1)) / 2)
            high = middle;
        else
            low = middle + 1;
    }
    return int(low);
}

// A font or style change makes every card another height: the next layout measures again.
void CardStack::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_ordinaryHeight = 0;
    QWidget::changeEvent(event);
}

bool CardStack::event(QEvent* event) {
    // A card asked for another size; Qt folds the requests of one round into one event.
    if (event->type() == QEvent::LayoutRequest)
        layoutCards(false);
    return QWidget::event(event);
}

void CardStack::resizeEvent(QResizeEvent* event) {
    layoutCards(false);
    QWidget::resizeEvent(event);
}

// The scroll area scrolls by moving the stack, which brings other rows into view.
void CardStack::moveEvent(QMoveEvent* event) {
    layoutCards(false);
    QWidget::moveEvent(event);
}

void CardStack::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutCards(false);
}

void CardStack::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(ZoneListModel::mimeType)))
        event->acceptProposedAction();
}

void CardStack::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(ZoneListModel::mimeType)))
        event->acceptProposedAction();
}

void CardStack::dropEvent(QDropEvent* event) {
    const int row = dropRow(event->position().toPoint().y());
    if (m_model.dropMimeData(event->mimeData(), Qt::MoveAction, row, 0, {}))
        event->acceptProposedAction();
}
