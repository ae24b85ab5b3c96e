#pragma once

#include "ZoneRow.h"

#include <QUuid>
#include <QWidget>

class QLabel;
class QVariantAnimation;

// The card around one city row: the paper background with the hover and selection highlight, a
// green border for the computer's own zone, the focus ring, the inline removal confirmation
// (Escape in it cancels) and, in settings, the city's identifier. Pointer gestures on the card
// (hover, press, drag, double-click, context menu) are reported to the city list, which decides
// what they do.
class ZoneCard : public QWidget {
    Q_OBJECT
public:
    ZoneCard(const ZoneRow::Content& content, bool showsIdentifier, QWidget* parent = nullptr);

    QUuid id() const { return m_row->content().zone.id; }
    ZoneRow& row() const { return *m_row; }
    void setContent(const ZoneRow::Content& content);
    void setRemovalPending(bool pending);
    bool isRemovalPending() const { return m_removal != nullptr; }
    void setHighlighted(bool highlighted, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    // The keyboard focus ring of the list's current card.
    void setFocusRing(bool shown);
    bool showsFocusRing() const { return m_focusRing; }
    // Puts the keyboard focus on the removal confirmation's "Remove" button, right after `before`
    // in the tab order; nothing while no removal is pending.
    void focusRemoval(QWidget& before);

signals:
    void hoverChanged(bool hovered);
    void pressed();
    void doubleClicked();
    void contextMenuRequested(const QPoint& globalPosition);
    void dragRequested();
    void renameRequested();
    void moveRequested(int offset);
    void removalConfirmed();
    void removalCancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeRemovalConfirmation();
    void addNamedActions();
    QColor borderColor() const;
    void applyColors();

    ZoneRow* m_row;
    QWidget* m_removal = nullptr;
    QLabel* m_identifier = nullptr;
    bool m_highlighted = false;
    bool m_focusRing = false;
    qreal m_highlightLevel = 0;
    QVariantAnimation* m_highlightAnimation;
    QPoint m_pressPosition;
    bool m_pressed = false;
};
