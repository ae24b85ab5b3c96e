#pragma once

#include "CardStack.h"
#include "ZoneListKeys.h"
#include "ZoneRow.h"

#include <QSet>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class AccessibilitySettings;
class Clock;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class RecoveryBanner;
class ZoneCard;
class ZoneListModel;
class ZoneStore;

// The reorderable list of saved cities: a recovery banner while the saved list cannot be read, an
// empty state without cities, else one card per city. It owns what concerns more than one row:
// hover and selection, the rename draft, the pending removal, reordering, the context menu and
// copying a city's time. Every change of the cities goes through the store.
//
// The list is one tab stop (the widget listWidget()); while it has the keyboard focus its keys
// (ZoneListKeys) move and act on the selected city, whose card shows the focus ring.
class ZoneCollectionView : public QWidget, private CardSource {
    Q_OBJECT
public:
    // `accessibility` decides reduce motion; without one, the desktop's settings are followed.
    ZoneCollectionView(ZoneStore& store, Clock& clock, bool showsIdentifiers,
                       QWidget* parent = nullptr,
                       const AccessibilitySettings* accessibility = nullptr);
    ~ZoneCollectionView() override;

    std::optional<QUuid> hoveredID() const { return m_hoveredID; }
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    std::optional<QUuid> editingID() const { return m_editingID; }
    const QString& draftName() const { return m_draftName; }
    std::optional<QUuid> removingID() const { return m_removingID; }
    bool confirmsStorageReset() const { return m_confirmStorageReset; }

    ZoneListModel& listModel() const { return *m_model; }
    // The widget that takes the keyboard focus for the list.
    QWidget& listWidget() const;
    // The card of a city, or null: only cities in view (and one being renamed or removed) have
    // a card.
    ZoneCard* cardFor(const QUuid& id) const;
    // The context menu of the highest listed city among `ids`; null when none is listed.
    std::unique_ptr<QMenu> contextMenu(const QSet<QUuid>& ids, QWidget* parent = nullptr);
    // The list's primary action (double-click): renames the highest listed city among `ids`.
    void primaryAction(const QSet<QUuid>& ids);

    void beginRename(const QUuid& id);
    void saveRename(const QUuid& id);
    void cancelRename();
    // Moves a city one place up (-1) or down (+1); nothing at the ends of the list.
    void move(const QUuid& id, int offset);
    void requestRemoval(const QUuid& id);
    void copyTime(const QUuid& id);
    void setHovered(const QUuid& id, bool hovered);
    void select(const QUuid& id);
    void run(ZoneListKeys::Command command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ZoneCard* makeCard(const SavedZone& zone, QWidget* parent) override;
    QList<QUuid> keptCards() const override;
    // Scrolls the city's card fully into view, now or once the list has laid it out anew.
    void reveal(const QUuid& id);
    void revealSoon(const QUuid& id);
    void selectRow(qsizetype row);
    void openMenuOfSelection();
    // A field or button of a card that ends (a rename, a removal) hands the focus back to the list.
    void keepFocusInList();
    bool showsFocusRing() const;
    std::optional<SavedZone> selectedZone() const;
    void showCurrentState();
    void syncCards();
    void refreshCards();
    void refreshCard(ZoneCard& card, const SavedZone& zone);
    ZoneRow::Content contentFor(const SavedZone& zone, bool highlighted) const;
    std::optional<SavedZone> zoneWithID(const QUuid& id) const;
    std::optional<SavedZone> firstListed(const QSet<QUuid>& ids) const;
    void finishCurrentRename();
    void setDraftName(const QString& text);
    void onDropped(const QList<QUuid>& ids);
    bool reduceMotion() const;
    QWidget* makeEmptyState();
    void applyEmptyStateColors();
    void wireCard(ZoneCard& card);
    void startDrag(ZoneCard& card);
    bool isReorderable() const { return !m_editingID && !m_removingID; }

    ZoneStore& m_store;
    Clock& m_clock;
    bool m_showsIdentifiers;
    const AccessibilitySettings& m_accessibility;
    ZoneListModel* m_model;
    QStackedWidget* m_states;
    RecoveryBanner* m_banner;
    QLabel* m_emptySymbol = nullptr;
    QLabel* m_emptyDescription = nullptr;
    QWidget* m_emptyState;
    QScrollArea* m_scroll;
    CardStack* m_stack;

    std::optional<QUuid> m_hoveredID;
    std::optional<QUuid> m_selectedID;
    std::optional<QUuid> m_editingID;
    QString m_draftName;
    std::optional<QUuid> m_removingID;
    bool m_confirmStorageReset = false;
};
