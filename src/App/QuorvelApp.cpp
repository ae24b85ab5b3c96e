#include "QuorvelApp.h"

#include "Automation/AgentControl.h"
#include "DesktopIdentity.h"
#include "DisplayPlatform.h"
#include "MenuBarLabel.h"
#include "MenuBarWindow.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItem.h"
#include "Platform/SystemEvents.h"
#include "Platform/desktop/DesktopWorkspace.h"
#include "Platform/desktop/GeoClueLocationSource.h"
#include "Platform/desktop/LogindWake.h"
#include "Platform/desktop/PortalDesktopSettings.h"
#include "Platform/desktop/SessionBus.h"
#include "SettingsWindow.h"
#include "SingleInstanceGuard.h"
#include "StartupTrace.h"
#include "StatusItemHost.h"
#include "TerminationRequests.h"
#include "UpdateKit/MainBundle.h"
#include "Updates/AppUpdater.h"
#include "Views/SettingsFileBanner.h"
#include "Views/SettingsView.h"
#include "Views/ZoneListView.h"
#include "WindowActivation.h"
#include "WindowAppearanceDriver.h"
#include "XEmbedSystemTray.h"
#include "support/theme/AccessibilitySettings.h"
#include "support/theme/ThemeStyle.h"
#include "support/updates/AgentUpdateDriver.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

int QuorvelApp::run(int argc, char** argv) {
    const auto application = DisplayPlatform::makeApplication(argc, argv);
    SessionBus::refuseAutolaunch();
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    DesktopIdentity::apply(UpdateKit::MainBundle::path());
    QApplication::setStyle(new ThemeStyle);

    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstanceGuard guard;
    if (const auto claim = guard.claim(arguments); claim != SingleInstanceGuard::Claim::running) {
        return claim == SingleInstanceGuard::Claim::handedOver ? 0 : 1;
    }
    const TerminationRequests termination;
    QuorvelApp app;
    connect(&guard, &SingleInstanceGuard::reopenRequested, &app, &QuorvelApp::reopen);
    connect(&app, &QuorvelApp::quitting, &guard, &SingleInstanceGuard::stopListening);
    return QApplication::exec();
}

QuorvelApp::QuorvelApp()
    : m_delegate([this] { openSettings(); }),
      m_desktop(std::make_unique<PortalDesktopSettings>(SessionBus::connection())),
      m_workspace(std::make_unique<DesktopWorkspace>(SessionBus::connection())),
      m_environment{UpdateKit::MainBundle::path(), LoginItem::shared(), *m_desktop, *m_workspace,
                    GeoClueLocationSource::onSystemBus},
      m_accessibility(std::make_unique<AccessibilitySettings>(*m_desktop)) {
    QApplication::setQuitOnLastWindowClosed(
        m_delegate.applicationShouldTerminateAfterLastWindowClosed());
    m_defaults = std::make_unique<DefaultsFile>(DefaultsFile::standardPath());
    // Only one app runs per user, so nothing else is writing the file now.
    m_defaults->removeLeftoverTemporaries();
    // A change that could not be written is tried once more before the process ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { m_defaults->retryPendingWrite(); });
    m_store = makeStore(*m_defaults);
    startAgentServices();
    buildScenes();
}

QuorvelApp::~QuorvelApp() = default;

std::unique_ptr<ZoneStore> QuorvelApp::makeStore(DefaultsFile& defaults) {
    // The store writes its settings back as it reads them, and a first start seeds them all: one
    // write for the lot, not one each.
    const DefaultsFile::WriteBatch batch(defaults);
    return std::make_unique<ZoneStore>(defaults);
}

// The channel starts before any window is shown, so automation can reach the app at once.
void QuorvelApp::startAgentServices() {
    auto updateDriver =
        std::make_unique<AgentUpdateDriver>(m_environment.bundlePath, m_environment.workspace);
    // The update framework's windows are styled like the app's own.
    connect(updateDriver.get(), &AgentUpdateDriver::windowCreated, this,
            [this](QWidget* window) { new WindowAppearanceDriver(*window, *m_store, *m_desktop); });
    m_updates = std::make_unique<AppUpdater>(*m_defaults, m_environment.bundlePath,
                                             std::move(updateDriver));
    m_agents = std::make_unique<AgentControl>(*m_store, *m_updates, *this, m_environment);
    m_agents->start();
}

Clock& QuorvelApp::clock() {
    if (!m_clock) {
        m_systemEvents = std::make_unique<SystemEvents>();
        m_wake = std::make_unique<LogindWake>();
        connect(m_wake.get(), &LogindWake::didWake, m_systemEvents.get(), &SystemEvents::didWake);
        m_clock = std::make_unique<Clock>(*m_systemEvents);
    }
    return *m_clock;
}

void QuorvelApp::buildScenes() {
    m_menuBarWindow = std::make_unique<MenuBarWindow>();
    // At start the status item is all there is to see; the list is made when it is first opened.
    m_menuBarWindow->setContentMaker([this] { return makeCityList(); });
    new WindowAppearanceDriver(*m_menuBarWindow, *m_store, *m_desktop);
    connect(m_menuBarWindow.get(), &MenuBarWindow::appeared, this, [this] { clock().refresh(); });

    m_label = std::make_unique<MenuBarLabel>(*m_store, clock(), *m_desktop);
    m_tray = std::make_unique<XEmbedSystemTray>();
    m_statusItem = std::make_unique<StatusItemHost>(
        SessionBus::connection(), *m_tray, iconThemePath(), [this] { return m_label->content(); });
    connect(m_label.get(), &MenuBarLabel::contentChanged, m_statusItem.get(),
            &StatusItemHost::scheduleRefresh);
    connect(m_label.get(), &MenuBarLabel::settingsRequested, this, &QuorvelApp::openSettings);
    connect(m_statusItem.get(), &StatusItemHost::activated, m_menuBarWindow.get(),
            &MenuBarWindow::toggle);
    connect(m_statusItem.get(), &StatusItemHost::commandChosen, this, &QuorvelApp::runCommand);
    connect(m_statusItem.get(), &StatusItemHost::shown, this, &StartupTrace::statusItemShown);
    m_statusItem->start();

    connect(m_store.get(), &ZoneStore::formatChanged, this, &QuorvelApp::applyClockCadence);
    applyClockCadence();

    QTimer::singleShot(0, m_label.get(),
                       [this] { m_label->appeared(QApplication::arguments().mid(1)); });
}

QWidget* QuorvelApp::makeCityList() {
    auto* cityList =
        new ZoneListView(*m_store, clock(), m_updates.get(), m_environment.locationSources, nullptr,
                         m_accessibility.get());
    connect(cityList, &ZoneListView::quitRequested, this,
            [this] { beginQuit(Qt::DirectConnection); });
    connect(cityList, &ZoneListView::settingsRequested, this, &QuorvelApp::openSettings);
    return withSettingsFileBanner(cityList);
}

QWidget* QuorvelApp::withSettingsFileBanner(QWidget* content) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SettingsFileBanner(*m_defaults, page));
    layout->addWidget(content, 1);
    return page;
}

void QuorvelApp::applyClockCadence() {
    clock().setShowsSeconds(m_store->format() == MenuBarFormat::labelTime24Seconds);
}

// The bundle's own copy of the themed icon, for panels that look up the item's icon by name
// while the app is not installed.
QString QuorvelApp::iconThemePath() const {
    return m_environment.bundlePath + QStringLiteral("/Contents/Resources/icons");
}

void QuorvelApp::runCommand(StatusMenuCommand command) {
    switch (command) {
    case StatusMenuCommand::showCities:
        if (!m_menuBarWindow->isVisible()) {
            m_menuBarWindow->toggle(m_statusItem->itemPlace());
        }
        break;
    case StatusMenuCommand::openSettings:
        openSettings();
        break;
    case StatusMenuCommand::quit:
        // Queued, so that the panel's call is answered before the app ends.
        beginQuit(Qt::QueuedConnection);
        break;
    }
}

void QuorvelApp::openSettings() {
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>();
        m_settingsWindow->setContent(withSettingsFileBanner(
            new SettingsView(*m_store, clock(), *m_updates, *m_agents, m_environment)));
        new WindowAppearanceDriver(*m_settingsWindow, *m_store, *m_desktop);
    }
    m_settingsWindow->present();
    StartupTrace::settingsShown();
}

void QuorvelApp::showSettingsTab(const QString& tab) {
    m_agents->setSettingsTab(tab);
    openSettings();
}

// Every quit the app decides comes here first, so that a launch from then on is not handed to
// an app that is about to end.
void QuorvelApp::quitScheduled() {
    emit quitting();
}

void QuorvelApp::quit() {
    QCoreApplication::quit();
}

void QuorvelApp::beginQuit(Qt::ConnectionType connection) {
    quitScheduled();
    QMetaObject::invokeMethod(this, &QuorvelApp::quit, connection);
}

// As a click on a running app's icon: its windows come to the front, or, when the user can see
// none, the delegate asks for the settings.
void QuorvelApp::reopen(const QStringList& arguments) {
    // Opening the app again is the request a strip that does not show itself waits for.
    m_statusItem->presentStrip();
    const bool visible = hasVisibleWindows();
    if (visible) {
        bringWindowsForward();
    }
    m_delegate.applicationShouldHandleReopen(visible);
    // Settings shown now were just brought forward (they were open, or nothing was visible), so
    // a launch that asks for them gets them once.
    const bool settingsShown = m_settingsWindow && m_settingsWindow->isVisible();
    if (MenuBarLabel::asksForSettings(arguments) && !settingsShown) {
        openSettings();
    }
}

// Windows the user can see: shown and not minimised. One that others cover counts, and comes
// forward.
bool QuorvelApp::hasVisibleWindows() const {
    const auto seen = [](const QWidget* window) {
        return window && window->isVisible() && !window->isMinimized();
    };
    return seen(m_menuBarWindow.get()) || seen(m_settingsWindow.get());
}

// The menu-bar window closes when it loses the focus, so it takes the focus last.
void QuorvelApp::bringWindowsForward() {
    if (m_settingsWindow && m_settingsWindow->isVisible()) {
        openSettings();
    }
    if (m_menuBarWindow->isVisible()) {
        WindowActivation::bringForward(*m_menuBarWindow);
    }
}
