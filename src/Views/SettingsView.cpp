/*
 * Assembles the settings window content: a fixed-size widget with a background behind a header, a
 * divider line and a tab widget holding the Cities, Menu bar and General tabs. tabSpecs gives each
 * tab's tag and icon symbol by index, so its order must match the order makeTabs adds the tabs.
 * The selected tab flows both ways through the agent controller's settingsTab, colours are
 * reapplied on every palette change, and the login-item state is refreshed when the view is shown
 * and whenever its window becomes active.
 */
#include "SettingsView.h"

#include "Automation/AgentControl.h"
#include "LoginItemState.h"
#include "SettingsCitiesTab.h"
#include "SettingsGeneralTab.h"
#include "SettingsMenuBarTab.h"
#include "SettingsVersion.h"
#include "support/theme/AccessibilitySettings.h"
#include "support/theme/AppStyle.h"
#include "support/theme/EnabledColor.h"
#include "support/theme/MakerBackground.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/SymbolIcon.h"
#include "support/theme/WorldMark.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Index-aligned with the tabs: tag is both the tab title and the stored settings-tab word, symbol
// is the name passed to SymbolIcon for the tab's icon.
struct TabSpec {
    const char* tag;
    const char* symbol;
};
// The tags are also the words the `app settings <tab>` command stores.
constexpr TabSpec tabSpecs[] = {
    {"Cities", "globe.americas"}, {"Menu bar", "menubar.rectangle"}, {"General", "gearshape"}};

} // namespace

// m_accessibility must be built before m_background, which takes it; the member declaration order
// in the header ensures that.
SettingsView::SettingsView(ZoneStore& store, Clock& clock, AppUpdater& updates,
                           AgentControl& agents, const Environment& environment, QWidget* parent,
                           std::function<void()> quit)
    : QWidget(parent), m_agents(agents), m_environment(environment),
      m_accessibility(new AccessibilitySettings(environment.desktopSettings, this)),
      m_login(new LoginItemState(environment.loginItem, this)),
      m_background(new MakerBackground(MakerBackground::Motif::horizon, this, m_accessibility)) {
    setObjectName(QStringLiteral("settings-view"));
    setFixedSize(fixedSize);
    m_background->setSidebar(false);
    m_background->setMotion(false);
    // The background is a child outside the layout, so it is sized by hand; with the size fixed,
    // setting it once to rect() is enough.
    m_background->setGeometry(rect());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    m_divider = divider;
    column->addWidget(divider);
    // makeTabs creates m_tabs, which must exist before tabArea adds it below.
    makeTabs(store, clock, updates, std::move(quit));
    auto* tabArea = new QVBoxLayout;
    tabArea->setContentsMargins(16, 16, 16, 16);
    tabArea->addWidget(m_tabs);
    column->addLayout(tabArea, 1);
    // applyColors reads m_header, m_divider and m_tabs, so it runs only after all three exist.
    applyColors();
}

SettingsView::~SettingsView() = default;

QWidget* SettingsView::makeHeader() {
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("settings-header"));
    m_header->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(14);
    row->addWidget(new WorldMark, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(tr("Make yourself at home"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(23);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    texts->addWidget(title);
    auto* greeting = new QLabel(tr("Your cities. Your names. Your corner of the world."));
    greeting->setObjectName(QStringLiteral("settings-greeting"));
    texts->addWidget(greeting);
    row->addLayout(texts);
    row->addStretch();
    return m_header;
}

void SettingsView::makeTabs(ZoneStore& store, Clock& clock, AppUpdater& updates,
                            std::function<void()> quit) {
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("settings-tabs"));
    m_tabs->setDocumentMode(true);
    // The cities tab is created without a parent; addTab reparents it into the tab widget.
    m_citiesTab = new SettingsCitiesTab(store, clock, m_environment.locationSources, nullptr,
                                        m_accessibility);
    m_tabs->addTab(m_citiesTab, QString::fromLatin1(tabSpecs[0].tag));
    m_tabs->addTab(new SettingsMenuBarTab(store, clock), QString::fromLatin1(tabSpecs[1].tag));
    m_tabs->addTab(
        new SettingsGeneralTab(store, updates, m_agents, *m_login, m_environment, std::move(quit)),
        QString::fromLatin1(tabSpecs[2].tag));
    // Selecting from the agent controller before currentChanged is connected keeps the initial
    // selection from being written back.
    showSelectedTab();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // A user switch stores the new tab's tag; the resulting settingsTabChanged calls
        // showSelectedTab, which selects the same index, and QTabWidget emits nothing when the
        // index is unchanged, so the round trip stops there.
        m_agents.setSettingsTab(QString::fromLatin1(tabSpecs[index].tag));
    });
    connect(&m_agents, &AgentControl::settingsTabChanged, this, &SettingsView::showSelectedTab);
}

void SettingsView::showSelectedTab() {
    for (int index = 0; index < m_tabs->count(); ++index)
        if (m_agents.settingsTab() == QLatin1String(tabSpecs[index].tag))
            m_tabs->setCurrentIndex(index);
}

void SettingsView::applyColors() {
    QPalette own = palette();
    setEnabledInkAndAccent(own, *this);
    // Setting the palette only when it differs stops the PaletteChange it sends from calling
    // applyColors again without end.
    if (own != palette())
        setPalette(own);
    QPalette line = m_divider->palette();
    line.setColor(QPalette::WindowText, AppStyle::line.resolved(*this));
    m_divider->setPalette(line);
    QPalette header = m_header->palette();
    header.setColor(QPalette::Window, MakerPalette::sidebar.resolved(*this));
    m_header->setPalette(header);
    // The greeting is found by the object name makeHeader gives it.
    auto* greeting = m_header->findChild<QLabel*>(QStringLiteral("settings-greeting"));
    QPalette muted = greeting->palette();
    muted.setColor(QPalette::WindowText, MakerPalette::muted.resolved(*this));
    greeting->setPalette(muted);
    const QColor ink = MakerPalette::ink.resolved(*this);
    for (int index = 0; index < m_tabs->count(); ++index)
        m_tabs->setTabIcon(index,
                           SymbolIcon::icon(QString::fromLatin1(tabSpecs[index].symbol), ink));
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_login->refresh();
    // The view may end up in another top-level window, so the filter follows window(): removed
    // from the old one and installed on the new.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    // Only becoming active counts: a change made in the desktop's settings meanwhile shows then.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate)
        m_login->refresh();
    // The event is passed on to the base handling and never swallowed here.
    return QWidget::eventFilter(watched, event);
}

void SettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}
