/*
 * Shows the saved cities as cards in a scroll area, switching between a recovery banner, an empty
 * page and the list as the store's state requires. Store and clock signals flow into syncCards()
 * and refreshCards(), which rebuild each card's content from the view's own state: hover,
 * selection, the rename draft and the pending removal. That state is kept as city IDs, so it stays
 * with a city when the city moves. Card signals and list keys change this state or call the store,
 * and each handler ends in a refresh. A rename and a removal exclude each other, and either one
 * turns reordering off.
 */
#include "ZoneCollectionView.h"

#include "FocusRevealingScrollArea.h"
#include "Model/Clock.h"
#include "Model/LocalTimeZone.h"
#include "Model/MenuBarFormatter.h"
#include "Model/ZoneLabel.h"
#include "Model/ZoneStore.h"
#include "RecoveryBanner.h"
#include "ZoneCard.h"
#include "ZoneListModel.h"
#include "support/theme/AccessibilitySettings.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/SymbolIcon.h"
#include "support/theme/ThemeStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Members are initialized in the header's declaration order: m_states comes before the pages
// parented to it, m_model before the card stack that reads it, and the null m_emptySymbol and
// m_emptyDescription come before makeEmptyState() assigns them. Reordering those declarations
// would break this constructor.
ZoneCollectionView::ZoneCollectionView(ZoneStore& store, Clock& clock, bool showsIdentifiers,
                                       QWidget* parent, const AccessibilitySettings* accessibility)
    : QWidget(parent), m_store(store), m_clock(clock), m_showsIdentifiers(showsIdentifiers),
      m_accessibility(accessibility ? *accessibility : AccessibilitySettings::fallback()),
      m_model(new ZoneListModel(store, this)), m_states(new QStackedWidget(this)),
      m_banner(new RecoveryBanner(m_states)), m_emptyState(makeEmptyState()),
      m_scroll(new FocusRevealingScrollArea(m_states)),
      m_stack(new CardStack(store, *m_model, *this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);
    m_scroll->setWidget(m_stack);
    // A resizable scroll widget gives the card stack the viewport's width, and with the horizontal
    // bar off, the list scrolls only vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is one tab stop, the stack of cards; the scrolling frame would be a second one
    // that shows nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_stack->setFocusPolicy(Qt::StrongFocus);
    // Routes the stack's focus and key events to eventFilter(), which sets the selection on
    // focus-in and runs the list keys.
    m_stack->installEventFilter(this);
    // The window's background shows through the list.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stack->setAutoFillBackground(false);
    // showCurrentState() picks among these pages by widget, not by index.
    m_states->addWidget(m_banner);
    m_states->addWidget(m_emptyState);
    m_states->addWidget(m_scroll);

    // The confirmation state is kept here as well as in the banner, so showCurrentState() can
    // restore it when it shows the banner again.
    connect(m_banner, &RecoveryBanner::startNewListRequested, this, [this] {
        m_confirmStorageReset = true;
        m_banner->setConfirming(true);
    });
    connect(m_banner, &RecoveryBanner::cancelRequested, this, [this] {
        m_confirmStorageReset = false;
        m_banner->setConfirming(false);
    });
    connect(m_banner, &RecoveryBanner::confirmRequested, this, [this] {
        // Only a confirmed request reaches the store; the banner then leaves confirming mode.
        m_store.startNewCityListKeepingRecoveryCopy();
        m_confirmStorageReset = false;
        m_banner->setConfirming(false);
    });
    // A change in the stored list first adds or drops cards, then picks the page, so the empty
    // page appears once the last city is removed.
    connect(&store, &ZoneStore::storedZonesChanged, this, [this] {
        syncCards();
        showCurrentState();
    });
    connect(&store, &ZoneStore::needsStorageRecoveryChanged, this,
            &ZoneCollectionView::showCurrentState);
    connect(&store, &ZoneStore::recoveryMessageChanged, this,
            &ZoneCollectionView::showCurrentState);
    // Format, time and local zone changes only alter what the cards show, so a refresh is enough
    // and the set of cards stays the same.
    connect(&store, &ZoneStore::formatChanged, this, &ZoneCollectionView::refreshCards);
    connect(&clock, &Clock::nowChanged, this, &ZoneCollectionView::refreshCards);
    connect(&clock, &Clock::localTimeZoneChanged, this, &ZoneCollectionView::refreshCards);
    connect(m_model, &ZoneListModel::zonesMoved, this, &ZoneCollectionView::onDropped);
    // No signal has fired yet, so the first cards and page are set up here.
    syncCards();
    showCurrentState();
}

ZoneCollectionView::~ZoneCollectionView() = default;

// Puts the symbol, title and description between two equal stretches, which centre the group
// vertically. The symbol and description labels are kept in members because
// applyEmptyStateColors() recolours them.
QWidget* ZoneCollectionView::makeEmptyState() {
    auto* empty = new QWidget(m_states);
    empty->setObjectName(QStringLiteral("city-list-empty-state"));
    auto* stack = new QVBoxLayout(empty);
    stack->setSpacing(8);
    m_emptySymbol = new QLabel(empty);
    auto* title = new QLabel(QStringLiteral("Your world starts here"), empty);
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_emptyDescription = new QLabel(
        QStringLiteral("Add a city above. Pin it to keep its time in your menu bar."), empty);
    m_emptyDescription->setWordWrap(true);
    m_emptyDescription->setAlignment(Qt::AlignCenter);
    title->setAlignment(Qt::AlignCenter);
    stack->addStretch(1);
    stack->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    // The texts take the whole width and centre themselves there, so the description wraps
    // only where the width ends.
    stack->addWidget(title);
    stack->addWidget(m_emptyDescription);
    stack->addStretch(1);
    applyEmptyStateColors();
    return empty;
}

// The muted colour depends on the appearance, so it is resolved again when the palette changes.
void ZoneCollectionView::applyEmptyStateColors() {
    const QColor muted = MakerPalette::muted.resolved(*this);
    // The symbol is a pixmap drawn at the current device pixel ratio, so a colour change needs a
    // new pixmap.
    m_emptySymbol->setPixmap(
        SymbolIcon::pixmap(QStringLiteral("globe.americas"), 40, muted, devicePixelRatioF()));
    QPalette mutedPalette = m_emptyDescription->palette();
    mutedPalette.setColor(QPalette::WindowText, muted);
    m_emptyDescription->setPalette(mutedPalette);
}

void ZoneCollectionView::changeEvent(QEvent* event) {
    // m_emptySymbol is null until makeEmptyState() has run, and there is nothing to recolour
    // before then.
    if (event->type() == QEvent::PaletteChange && m_emptySymbol)
        applyEmptyStateColors();
    QWidget::changeEvent(event);
}

void ZoneCollectionView::showCurrentState() {
    // Recovery takes precedence over the list, and the banner's confirming state comes from
    // m_confirmStorageReset, so a confirmation still in progress survives a new message.
    if (m_store.needsStorageRecovery()) {
        m_banner->setMessage(m_store.recoveryMessage());
        m_banner->setConfirming(m_confirmStorageReset);
        m_states->setCurrentWidget(m_banner);
    } else {
        m_states->setCurrentWidget(m_store.storedZones().isEmpty() ? m_emptyState : m_scroll);
    }
}

QWidget& ZoneCollectionView::listWidget() const {
    return *m_stack;
}

ZoneCard* ZoneCollectionView::cardFor(const QUuid& id) const {
    return m_stack->cardFor(id);
}

// The card stack calls this when a city needs a card. The card starts with unhighlighted content,
// gets its connections, and then refreshCard() applies the real highlight, removal and focus ring.
ZoneCard* ZoneCollectionView::makeCard(const SavedZone& zone, QWidget* parent) {
    auto* card = new ZoneCard(contentFor(zone, false), m_showsIdentifiers, parent);
    wireCard(*card);
    refreshCard(*card, zone);
    return card;
}

// The stack keeps cards for these cities even when they are out of view. These are the city being
// renamed and the one awaiting removal, so their field or confirmation stays in place.
QList<QUuid> ZoneCollectionView::keptCards() const {
    QList<QUuid> kept;
    for (const auto& id : {m_editingID, m_removingID})
        if (id)
            kept.append(*id);
    return kept;
}

void ZoneCollectionView::syncCards() {
    // Tells the stack that the list changed, animated unless reduce motion is on, then updates
    // every card's content.
    m_stack->listChanged(!reduceMotion());
    refreshCards();
}

void ZoneCollectionView::refreshCards() {
    // The reorder flag is set before the cards refresh, so the model's drag rule and the cards'
    // canReorder agree.
    m_model->setReorderable(isReorderable());
    m_stack->ensureCards();
    const SavedZoneList& zones = m_store.storedZones();
    for (ZoneCard* card : m_stack->cards())
        refreshCard(*card, zones.at(m_store.indexOf(card->id())));
}

ZoneRow::Content ZoneCollectionView::contentFor(const SavedZone& zone, bool highlighted) const {
    // A city counts as local only when its identifier names a known time zone that matches the
    // clock's local one. An unknown identifier is never local.
    const auto zoneTimeZone = TimeZone::named(zone.identifier);
    const bool isLocal =
        zoneTimeZone && LocalTimeZone::matches(*zoneTimeZone, m_clock.localTimeZone());
    return ZoneRow::Content{.zone = zone,
                            .now = m_clock.now(),
                            .format = m_store.format(),
                            .isLocal = isLocal,
                            .localTimeZone = m_clock.localTimeZone(),
                            .isRenaming = m_editingID == zone.id,
                            .draftName = m_draftName,
                            .isReorderHighlighted = highlighted,
                            .canReorder = isReorderable()};
}

void ZoneCollectionView::refreshCard(ZoneCard& card, const SavedZone& zone) {
    // The highlight covers both hover and selection. The focus ring marks only the selected card,
    // and only while showsFocusRing() holds.
    const bool highlighted = m_hoveredID == zone.id || m_selectedID == zone.id;
    card.setHighlighted(highlighted, !reduceMotion());
    card.setContent(contentFor(zone, highlighted));
    card.setRemovalPending(m_removingID == zone.id);
    card.setFocusRing(m_selectedID == zone.id && showsFocusRing());
}

// As the style rings other controls: while the list has the focus and the keyboard is in use.
bool ZoneCollectionView::showsFocusRing() const {
    // Besides keyboard focus moves, eventFilter() sets this attribute on any list key, so pressing
    // an arrow key after a click brings the ring up.
    return m_stack->hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void ZoneCollectionView::wireCard(ZoneCard& card) {
    // The handlers capture the city's ID rather than the card. The drag handler captures the card
    // itself, and that connection ends with the card because the card is the sender.
    const QUuid id = card.id();
    connect(&card, &ZoneCard::hoverChanged, this,
            [this, id](bool hovered) { setHovered(id, hovered); });
    connect(&card, &ZoneCard::pressed, this, [this, id] {
        select(id);
        // MouseFocusReason keeps the focus-in handler from scrolling, since it reveals the card
        // only for Tab and Backtab.
        m_stack->setFocus(Qt::MouseFocusReason);
    });
    connect(&card, &ZoneCard::doubleClicked, this, [this, id] { primaryAction({id}); });
    connect(&card, &ZoneCard::contextMenuRequested, this, [this, id](const QPoint& position) {
        if (auto menu = contextMenu({id}, this))
            menu->exec(position);
    });
    connect(&card, &ZoneCard::dragRequested, this, [this, &card] { startDrag(card); });
    connect(&card, &ZoneCard::renameRequested, this, [this, id] { beginRename(id); });
    connect(&card, &ZoneCard::moveRequested, this, [this, id](int offset) { move(id, offset); });
    connect(&card, &ZoneCard::removalConfirmed, this, [this, id] {
        // The focus leaves the card's button before the store removes the city. The row is read
        // first so a successor can be chosen: removing row 2 of 5 selects the city now at row 2;
        // removing row 2 of 3 (the last) selects row 1; removing the only city clears the
        // selection.
        keepFocusInList();
        const qsizetype row = m_store.indexOf(id);
        m_store.removeZone(id);
        m_removingID.reset();
        // The city that takes its place becomes the current one, so the focus stays on a city.
        const SavedZoneList& zones = m_store.storedZones();
        if (m_selectedID == id)
            m_selectedID = zones.isEmpty()
                               ? std::nullopt
                               : std::optional(zones.at(std::min(row, zones.size() - 1)).id);
        refreshCards();
    });
    connect(&card, &ZoneCard::removalCancelled, this, [this] {
        keepFocusInList();
        m_removingID.reset();
        refreshCards();
    });
    const ZoneRow& row = card.row();
    connect(&row, &ZoneRow::togglePinRequested, this, [this, id] { m_store.togglePin(id); });
    connect(&row, &ZoneRow::saveRenameRequested, this, [this, id] { saveRename(id); });
    connect(&row, &ZoneRow::cancelRenameRequested, this, &ZoneCollectionView::cancelRename);
    connect(&row, &ZoneRow::draftNameEdited, this, &ZoneCollectionView::setDraftName);
}

void ZoneCollectionView::startDrag(ZoneCard& card) {
    const QModelIndex index = m_model->index(int(m_store.indexOf(card.id())));
    // Nothing starts unless the model allows dragging this row.
    if (!(m_model->flags(index) & Qt::ItemIsDragEnabled))
        return;
    auto* drag = new QDrag(&card);
    // The drag carries the model's MIME data, so a drop goes through the model, and its zonesMoved
    // signal reaches onDropped(). The pixmap is a snapshot of the card.
    drag->setMimeData(m_model->mimeData({index}));
    drag->setPixmap(card.grab());
    drag->exec(Qt::MoveAction);
}

std::optional<SavedZone> ZoneCollectionView::zoneWithID(const QUuid& id) const {
    const qsizetype index = m_store.indexOf(id);
    if (index < 0)
        return std::nullopt;
    // Returns a copy of the city, or none when the ID is not listed.
    return m_store.storedZones().at(index);
}

// Picks the listed city with the lowest index and ignores unlisted IDs. For example, IDs at
// indices 4 and 1 plus an unknown one give the city at index 1.
std::optional<SavedZone> ZoneCollectionView::firstListed(const QSet<QUuid>& ids) const {
    qsizetype first = -1;
    for (const QUuid& id : ids) {
        const qsizetype index = m_store.indexOf(id);
        if (index >= 0 && (first < 0 || index < first))
            first = index;
    }
    if (first < 0)
        return std::nullopt;
    return m_store.storedZones().at(first);
}

std::unique_ptr<QMenu> ZoneCollectionView::contextMenu(const QSet<QUuid>& ids, QWidget* parent) {
    const auto zone = firstListed(ids);
    if (!zone)
        return nullptr;
    // The actions capture the ID, so they act on this city even if the list changes while the menu
    // is open.
    const QUuid id = zone->id;
    const QColor tint = palette().color(QPalette::WindowText);
    auto menu = std::make_unique<QMenu>(parent);
    menu->addAction(SymbolIcon::icon(QStringLiteral("pencil"), tint), QStringLiteral("Rename"),
                    this, [this, id] { beginRename(id); });
    if (zone->customLabel)
        menu->addAction(QStringLiteral("Use city name"), this,
                        [this, id] { m_store.rename(id, std::nullopt); });
    menu->addAction(zone->isPinned ? QStringLiteral("Unpin from menu bar")
                                   : QStringLiteral("Pin to menu bar"),
                    this, [this, id] { m_store.togglePin(id); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("doc.on.doc"), tint),
                    QStringLiteral("Copy time"), this, [this, id] { copyTime(id); });
    menu->addSeparator();
    // zones cannot be empty here, because firstListed() found a city. Move up is disabled for the
    // first city, and Move down for the last.
    const SavedZoneList& zones = m_store.storedZones();
    menu->addAction(SymbolIcon::icon(QStringLiteral("arrow.up"), tint), QStringLiteral("Move up"),
                    this, [this, id] { move(id, -1); })
        ->setEnabled(zones.first().id != id);
    menu->addAction(SymbolIcon::icon(QStringLiteral("arrow.down"), tint),
                    QStringLiteral("Move down"), this, [this, id] { move(id, +1); })
        ->setEnabled(zones.last().id != id);
    menu->addSeparator();
    QAction* remove =
        menu->addAction(QStringLiteral("Remove city…"), this, [this, id] { requestRemoval(id); });
    ThemeStyle::markDestructive(*remove);
    return menu;
}

void ZoneCollectionView::primaryAction(const QSet<QUuid>& ids) {
    if (const auto zone = firstListed(ids))
        beginRename(zone->id);
}

void ZoneCollectionView::beginRename(const QUuid& id) {
    // A repeated request for the same city is ignored, so the draft being typed is not reset.
    if (m_editingID == id)
        return;
    // Any other rename in progress is saved first, and a pending removal is dropped. If the city
    // is not listed, only the earlier rename ends.
    finishCurrentRename();
    keepFocusInList();
    m_removingID.reset();
    const auto zone = zoneWithID(id);
    if (zone) {
        m_draftName = zone->editableName();
        m_editingID = id;
    }
    refreshCards();
}

void ZoneCollectionView::saveRename(const QUuid& id) {
    if (m_editingID != id)
        return;
    keepFocusInList();
    // The draft is trimmed. If it equals the city's own name, the custom label is cleared, so
    // typing "Paris" for Paris stores no label and the city keeps following its default name.
    const QString draft = m_draftName.trimmed();
    const auto zone = zoneWithID(id);
    const bool isCityName = zone && draft == ZoneLabel::cityName(zone->identifier);
    m_store.rename(id, isCityName ? std::nullopt : std::optional<QString>(draft));
    m_editingID.reset();
    m_draftName.clear();
    refreshCards();
}

void ZoneCollectionView::finishCurrentRename() {
    if (!m_editingID)
        return;
    // Saves only while the renamed city is still listed.
    if (zoneWithID(*m_editingID))
        saveRename(*m_editingID);
}

void ZoneCollectionView::cancelRename() {
    keepFocusInList();
    m_editingID.reset();
    m_draftName.clear();
    refreshCards();
}

void ZoneCollectionView::setDraftName(const QString& text) {
    // Only records the text; no refresh follows, so typing does not rebuild the cards.
    m_draftName = text;
}

void ZoneCollectionView::requestRemoval(const QUuid& id) {
    // Asking to remove a city ends any rename without saving it.
    m_editingID.reset();
    m_draftName.clear();
    if (zoneWithID(id))
        m_removingID = id;
    // This must be read before keepFocusInList() moves the focus out of a card.
    const bool fromList = m_stack->hasFocus() || m_stack->isAncestorOf(QApplication::focusWidget());
    keepFocusInList();
    refreshCards();
    if (!m_removingID)
        return;
    // Asked from the list, the answer is one key away: Return removes, Escape cancels.
    if (ZoneCard* card = cardFor(id); card && fromList)
        card->focusRemoval(*m_stack);
    // The confirmation grows the card, which may now reach under the end of the list.
    revealSoon(id);
}

void ZoneCollectionView::reveal(const QUuid& id) {
    // The vertical margin around the centre is half the card's height plus 4. A 60 px card gets 34
    // px, which reaches 4 px past each edge, so the whole card shows. A city without a card has an
    // empty area, and nothing scrolls.
    const QRect area = m_stack->cardArea(id);
    if (!area.isEmpty())
        m_scroll->ensureVisible(area.center().x(), area.center().y(), 0, area.height() / 2 + 4);
}

void ZoneCollectionView::revealSoon(const QUuid& id) {
    // The card's new height reaches the list and the scroll range through posted layout
    // requests; a zero timer runs after them.
    QTimer::singleShot(0, this, [this, id] { reveal(id); });
}

void ZoneCollectionView::keepFocusInList() {
    // Pulls the focus back only from a widget inside a card. Focus on the list itself, or
    // elsewhere in the window, stays where it is.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != m_stack && m_stack->isAncestorOf(focused))
        m_stack->setFocus(Qt::OtherFocusReason);
}

std::optional<SavedZone> ZoneCollectionView::selectedZone() const {
    return m_selectedID ? zoneWithID(*m_selectedID) : std::nullopt;
}

void ZoneCollectionView::selectRow(qsizetype row) {
    const SavedZoneList& zones = m_store.storedZones();
    if (zones.isEmpty())
        return;
    // The row is clamped into the list: -1 becomes 0, and 5 in a three-city list becomes 2. Up at
    // the top and Down at the bottom therefore keep the selection. An empty list selects nothing.
    const QUuid id = zones.at(std::clamp<qsizetype>(row, 0, zones.size() - 1)).id;
    select(id);
    reveal(id);
}

void ZoneCollectionView::openMenuOfSelection() {
    const auto zone = selectedZone();
    if (!zone)
        return;
    // The card is revealed first, and the menu opens 24 px inside its left edge at its vertical
    // centre. mapToGlobal accounts for the current scroll position.
    reveal(zone->id);
    const QRect area = m_stack->cardArea(zone->id);
    if (auto menu = contextMenu({zone->id}, this))
        menu->exec(m_stack->mapToGlobal(QPoint(area.left() + 24, area.center().y())));
}

void ZoneCollectionView::run(ZoneListKeys::Command command) {
    using ZoneListKeys::Command;
    const auto zone = selectedZone();
    // With no selection, row is -1. selectPrevious then goes to 0, and selectNext to -1 + 1 = 0,
    // so either key selects the first city.
    const qsizetype row = zone ? m_store.indexOf(zone->id) : -1;
    switch (command) {
    case Command::selectPrevious:
        selectRow(zone ? row - 1 : 0);
        break;
    case Command::selectNext:
        selectRow(row + 1);
        break;
    case Command::selectFirst:
        selectRow(0);
        break;
    case Command::selectLast:
        selectRow(m_store.storedZones().size() - 1);
        break;
    case Command::openMenu:
        openMenuOfSelection();
        break;
    case Command::remove:
        if (zone)
            requestRemoval(zone->id);
        break;
    case Command::rename:
        if (zone)
            beginRename(zone->id);
        break;
    case Command::moveUp:
    case Command::moveDown:
        if (zone) {
            move(zone->id, command == Command::moveUp ? -1 : +1);
            reveal(zone->id);
        }
        break;
    }
}

bool ZoneCollectionView::eventFilter(QObject* watched, QEvent* event) {
    // Only the card stack's events are handled here; other watched objects take the default path.
    if (watched != m_stack)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // The list's current city is its selection; coming in with none, it is the first.
        if (!selectedZone() && !m_store.storedZones().isEmpty())
            m_selectedID = m_store.storedZones().first().id;
        refreshCards();
        // Tabbing in shows the current card.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (m_selectedID && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            revealSoon(*m_selectedID);
    } else if (event->type() == QEvent::FocusOut) {
        refreshCards();
    } else if (event->type() == QEvent::KeyPress && QApplication::focusWidget() == m_stack) {
        const auto command = ZoneListKeys::commandFor(*static_cast<QKeyEvent*>(event));
        // Returning false passes keys the list does not use on to others.
        if (!command)
            return false;
        // Marks the window as driven by the keyboard, which makes showsFocusRing() true.
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        run(*command);
        return true;
    }
    return false;
}

void ZoneCollectionView::move(const QUuid& id, int offset) {
    const qsizetype index = m_store.indexOf(id);
    const qsizetype target = index + offset;
    // Moves that would leave the list, or cities that are not listed, are ignored.
    if (index < 0 || target < 0 || target >= m_store.storedZones().size())
        return;
    // The store takes an insert-before position. Up inserts at index - 1, and down at index + 2,
    // just past the next city. With A, B, C, moving B down inserts at 3 and gives A, C, B; moving
    // B up inserts at 0 and gives B, A, C.
    m_store.move({int(index)}, int(offset <= 0 ? index - 1 : index + 2));
    m_selectedID = id;
    refreshCards();
}

void ZoneCollectionView::onDropped(const QList<QUuid>& ids) {
    // After a drop, the first dropped city becomes the selection.
    m_selectedID = ids.isEmpty() ? std::nullopt : std::optional<QUuid>(ids.first());
    refreshCards();
}

void ZoneCollectionView::copyTime(const QUuid& id) {
    const auto zone = zoneWithID(id);
    const auto timeZone = zone ? TimeZone::named(zone->identifier) : std::nullopt;
    if (!timeZone)
        return;
    // The time uses the same format as the menu bar. The clipboard gets the display name, a space
    // and that time, and gets nothing when the city or its time zone is unknown.
    const QString time = MenuBarFormatter::timeString(m_store.format(), m_clock.now(), *timeZone);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(zone->displayName() + QLatin1Char(' ') + time);
}

void ZoneCollectionView::setHovered(const QUuid& id, bool hovered) {
    // Leaving a card clears the hover only while that card is still the hovered one, so an enter
    // on the next card that arrives first is not undone.
    if (hovered)
        m_hoveredID = id;
    else if (m_hoveredID == id)
        m_hoveredID.reset();
    refreshCards();
}

void ZoneCollectionView::select(const QUuid& id) {
    m_selectedID = id;
    refreshCards();
}

bool ZoneCollectionView::reduceMotion() const {
    return m_accessibility.reduceMotion();
}

void ZoneCollectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A list that changed while hidden did not tell the scroll area (hidden widgets post no
    // layout requests), whose range would still fit the old list.
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &layoutRequest);
}

void ZoneCollectionView::hideEvent(QHideEvent* event) {
    // Hiding saves a rename in progress and drops a pending removal and a storage-reset
    // confirmation, so the view opens again in its plain state.
    finishCurrentRename();
    m_removingID.reset();
    m_confirmStorageReset = false;
    m_banner->setConfirming(false);
    refreshCards();
    QWidget::hideEvent(event);
}
