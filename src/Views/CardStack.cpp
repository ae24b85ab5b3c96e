#include "CardStack.h"

#include "ZoneCard.h"
#include "ZoneListModel.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPropertyAnimation>

namespace {
constexpr int verticalInset = 4;
constexpr int horizontalInset = 20;
} // namespace

CardStack::CardStack(ZoneListModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setAcceptDrops(true);
}

const QList<ZoneCard*>& CardStack::cards() const {
    return m_cards;
}

void CardStack::setCards(const QList<ZoneCard*>& cards, bool animated) {
    for (ZoneCard* card : cards)
        if (!m_cards.contains(card))
            card->installEventFilter(this);
    m_cards = cards;
    relayout(animated);
}

void CardStack::relayout(bool animated) {
    int y = 0;
    const int width = std::max(0, this->width() - 2 * horizontalInset);
    for (ZoneCard* card : m_cards) {
        const int height = card->sizeHint().height();
        const QRect target(horizontalInset, y + verticalInset, width, height);
        const bool wasPlaced = m_placed.contains(card);
        place(*card, target, animated && wasPlaced);
        card->show();
        y += height + 2 * verticalInset;
    }
    m_placed = m_cards;
    setMinimumHeight(y);
}

void CardStack::place(ZoneCard& card, const QRect& target, bool animated) {
    // A running slide would otherwise overwrite the new place when it ends.
    for (auto* running :
         card.findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        running->stop();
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

int CardStack::dropRow(int y) const {
    for (int row = 0; row < m_cards.size(); ++row)
        if (y < m_cards.at(row)->geometry().center().y())
            return row;
    return int(m_cards.size());
}

bool CardStack::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && m_cards.contains(watched))
        relayout(false);
    return QWidget::eventFilter(watched, event);
}

void CardStack::resizeEvent(QResizeEvent* event) {
    relayout(false);
    QWidget::resizeEvent(event);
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
