/*
 * Builds the menu-bar window's content inside a MakerBackground frame and keeps a single page
 * widget in it: either the city list or an AddCityView. setShowingAdd drives showPage, which
 * discards the old page, clears every pointer into it, builds the new page, and then refreshes the
 * section bar, the update button and the colours. Store and updater signals are connected once for
 * the view's lifetime, so they can arrive while the add page is shown. The refresh methods
 * therefore return early when their widget pointers are null. Focus goes to the page's first
 * tab-focusable control when the view is shown, and when a page is swapped while it is visible.
 */
#include "ZoneListView.h"

#include "AddCityView.h"
#include "Model/ZoneStore.h"
#include "Updates/AppUpdater.h"
#include "ZoneCollectionView.h"
#include "support/theme/AddZoneButton.h"
#include "support/theme/AppStyle.h"
#include "support/theme/EnabledColor.h"
#include "support/theme/Eyebrow.h"
#include "support/theme/MakerBackground.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/SymbolIcon.h"
#include "support/theme/WorldMark.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Footer buttons share a flat look with a 12-pixel font; the identifier only becomes the button's
// object name.
QToolButton* makeFooterButton(const QString& text, const QString& identifier, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(identifier);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    return button;
}

// The symbol with room on its right: the tool button sets a title only a pixel or two beside it.
QIcon iconBesideText(const QString& symbol, const QColor& tint, QToolButton& button) {
    // The pixmap is (16 + 5) by 16 logical pixels. At ratio 2 that is 42 by 32 device pixels: the
    // symbol fills the left 16 and 5 transparent pixels stay on its right. The icon size is set to
    // the padded width so the padding is not scaled away.
    constexpr int size = 16;
    constexpr int gap = 5;
    const qreal ratio = button.devicePixelRatioF();
    QPixmap padded(QSize(size + gap, size) * ratio);
    padded.setDevicePixelRatio(ratio);
    padded.fill(Qt::transparent);
    QPainter(&padded).drawPixmap(0, 0, SymbolIcon::pixmap(symbol, size, tint, ratio));
    button.setIconSize(QSize(size + gap, size));
    return QIcon(padded);
}

} // namespace

ZoneListView::ZoneListView(ZoneStore& store, Clock& clock, AppUpdater* updates,
                           LocationSource::Factory locationSources, QWidget* parent,
                           const AccessibilitySettings* accessibility)
    : QWidget(parent), m_store(store), m_clock(clock), m_updates(updates),
      m_locationSources(std::move(locationSources)), m_accessibility(accessibility),
      m_frame(new MakerBackground(MakerBackground::Motif::horizon, this, accessibility)) {
    setObjectName(QStringLiteral("city-list-window"));
    // Fixed at 400 by 480, whichever page is shown.
    setFixedSize(viewSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);

    // Both store signals land in one refresh, which updates the count text and whether the add
    // button is enabled.
    connect(&store, &ZoneStore::storedZonesChanged, this, &ZoneListView::refreshSectionBar);
    connect(&store, &ZoneStore::needsStorageRecoveryChanged, this,
            &ZoneListView::refreshSectionBar);
    // m_updates is a QPointer, so it also turns null if the updater is destroyed; the later uses
    // test it for that reason.
    if (updates) {
        connect(updates, &AppUpdater::canCheckForUpdatesChanged, this,
                &ZoneListView::refreshUpdateCheck);
        connect(updates, &AppUpdater::startupErrorChanged, this, &ZoneListView::refreshUpdateCheck);
    }
    // The first page is built here, so its widgets exist before the view is first shown.
    showPage();
}

ZoneListView::~ZoneListView() = default;

void ZoneListView::setShowingAdd(bool showing) {
    // An unchanged state returns early, so the current page and its state are not rebuilt.
    if (m_showingAdd == showing)
        return;
    m_showingAdd = showing;
    showPage();
}

// Each page is made afresh, so the list comes back with fresh presentation state and the add
// view with an empty search. The old page may be the sender of the switch, hence deleteLater.
void ZoneListView::showPage() {
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    // These pointers refer into the old page, which is about to go. The add page sets none of
    // them, so while it is shown they stay null and the refreshers return early.
    m_count = nullptr;
    m_add = nullptr;
    m_settings = nullptr;
    m_updateCheck = nullptr;
    m_divider = nullptr;
    if (m_showingAdd) {
        // Leaving the add view calls setShowingAdd(false), which builds a fresh list page.
        m_page = new AddCityView(m_store, m_clock, true, [this] { setShowingAdd(false); }, nullptr,
                                 {.locationSources = m_locationSources});
    } else {
        m_page = makeCityList();
    }
    m_frame->layout()->addWidget(m_page);
    // At once rather than when the layout next runs: the city list makes its cards only once
    // it is shown.
    m_page->show();
    // The refreshes run only after the new page exists, because they read the widget pointers it
    // just set.
    refreshSectionBar();
    refreshUpdateCheck();
    applyColors();
    // While hidden, showEvent does the focusing once the view appears.
    if (isVisible())
        focusFirstControl();
}

// The first control in the page's tab order: the add button, or in its place while it cannot
// add, the recovery banner's. The add page's search field takes the focus itself.
void ZoneListView::focusFirstControl() {
    if (m_showingAdd)
        return;
    // The walk starts after the page and stops when the chain wraps back to it. The first enabled
    // descendant that is visible within the page and takes tab focus wins. If none qualifies, the
    // focus stays where it was.
    for (QWidget* next = m_page->nextInFocusChain(); next != m_page;
         next = next->nextInFocusChain()) {
        if (m_page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            next->isVisibleTo(m_page) && next->isEnabled()) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// When the last city goes, the list hands the focus to its empty state, which is no control.
void ZoneListView::keepFocusOnAControl() {
    const QWidget* focused = QApplication::focusWidget();
    // Acts only when the focus sits inside the page on a widget without tab focus; focus anywhere
    // else is left alone.
    if (focused && m_page->isAncestorOf(focused) &&
        (focused->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        focusFirstControl();
}

QWidget* ZoneListView::makeCityList() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("city-list-page"));
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeHeader(page));
    stack->addWidget(makeSectionBar(page));
    // Stretch factor 1 gives the collection all spare height between the section bar and the
    // footer.
    stack->addWidget(new ZoneCollectionView(m_store, m_clock, false, page, m_accessibility), 1);
    // After the list has shown the change.
    connect(&m_store, &ZoneStore::storedZonesChanged, page, [this] { keepFocusOnAControl(); });
    stack->addWidget(makeDivider(page));
    stack->addWidget(makeFooter(page));
    return page;
}

QWidget* ZoneListView::makeHeader(QWidget* page) {
    auto* header = new MakerBackground(MakerBackground::Motif::horizon, page, m_accessibility);
    header->setMotion(true);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    row->addWidget(new WorldMark(header));
    auto* name = new QLabel(QStringLiteral("Quorvel"), header);
    QFont font = name->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    row->addWidget(name);
    row->addStretch(1);
    return header;
}

QWidget* ZoneListView::makeSectionBar(QWidget* page) {
    auto* bar = new QWidget(page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 20, 12);
    m_count = new Eyebrow(QString(), bar);
    m_count->setObjectName(QStringLiteral("city-count"));
    row->addWidget(m_count);
    row->addStretch(1);
    // The add button switches to the add page; the page is rebuilt, not merely hidden.
    m_add = new AddZoneButton([this] { setShowingAdd(true); }, bar);
    m_add->setObjectName(QStringLiteral("add-city"));
    row->addWidget(m_add);
    return bar;
}

QWidget* ZoneListView::makeDivider(QWidget* page) {
    m_divider = new QWidget(page);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    return m_divider;
}

QWidget* ZoneListView::makeFooter(QWidget* page) {
    auto* footer = new QWidget(page);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 14, 20, 14);

    m_settings =
        makeFooterButton(QStringLiteral("Settings…"), QStringLiteral("open-settings"), footer);
    // The icon set in applyColors carries its own right padding, which spaces it from this text.
    m_settings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_settings, &QToolButton::clicked, this, &ZoneListView::openSettings);
    row->addWidget(m_settings);
    row->addStretch(1);

    // The update button shows only an icon, so the tooltip and accessible name carry its label.
    m_updateCheck = makeFooterButton(QString(), QStringLiteral("tray-check-updates"), footer);
    m_updateCheck->setToolTip(QStringLiteral("Check for Updates…"));
    m_updateCheck->setAccessibleName(QStringLiteral("Check for Updates…"));
    connect(m_updateCheck, &QToolButton::clicked, this, &ZoneListView::checkForUpdates);
    row->addWidget(m_updateCheck);

    auto* quit = makeFooterButton(QStringLiteral("Quit"), QStringLiteral("quit-app"), footer);
    connect(quit, &QToolButton::clicked, this, &ZoneListView::quitRequested);
    row->addWidget(quit);

    // Shortcuts of the page's footer, so they leave with it.
    auto* settingsShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), page);
    connect(settingsShortcut, &QShortcut::activated, this, &ZoneListView::openSettings);
    auto* quitShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), page);
    connect(quitShortcut, &QShortcut::activated, this, &ZoneListView::quitRequested);
    return footer;
}

void ZoneListView::refreshSectionBar() {
    // m_count is null while the add page is shown. With three stored zones the title reads "Your
    // cities · 3". Adding stays disabled while the store needs storage recovery.
    if (!m_count)
        return;
    m_count->setTitle(QStringLiteral("Your cities · %1").arg(m_store.storedZones().size()));
    m_add->setEnabled(!m_store.needsStorageRecovery());
}

// The check stays in place while a check cannot start (one is running, say) and is only
// disabled; a build whose updater could not start (no feed) has no check to offer.
void ZoneListView::refreshUpdateCheck() {
    // Null while the add page is shown.
    if (!m_updateCheck)
        return;
    m_updateCheck->setVisible(m_updates && !m_updates->startupError());
    m_updateCheck->setEnabled(m_updates && m_updates->canCheckForUpdates());
}

void ZoneListView::openSettings() {
    window()->hide();
    emit settingsRequested();
}

void ZoneListView::checkForUpdates() {
    // The window hides even when there is no updater to ask.
    window()->hide();
    if (m_updates)
        m_updates->checkForUpdates();
}

void ZoneListView::applyColors() {
    // The palette is set only when it really differs. Each setPalette sends a PaletteChange back
    // into changeEvent and here again, and the comparison ends that loop.
    QPalette own = palette();
    setEnabledInkAndAccent(own, *this);
    if (own != palette())
        setPalette(own);
    // m_settings is null on the add page, so only the list page's icons and divider are
    // recoloured.
    if (!m_settings)
        return;
    const QColor ink = MakerPalette::ink.resolved(*this);
    m_settings->setIcon(iconBesideText(QStringLiteral("slider.horizontal.3"), ink, *m_settings));
    m_updateCheck->setIcon(SymbolIcon::icon(QStringLiteral("arrow.triangle.2.circlepath"), ink));
    // The divider paints its Window colour through autofill, so that colour role becomes the line
    // colour.
    QPalette line = m_divider->palette();
    line.setColor(QPalette::Window, AppStyle::line.resolved(*this));
    m_divider->setPalette(line);
}

void ZoneListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs after the base class, each time the view is shown again.
    focusFirstControl();
}

void ZoneListView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change, such as a switch between light and dark, recomputes the tinted icons and
    // the divider colour.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}
