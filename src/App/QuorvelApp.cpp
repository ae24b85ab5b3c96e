#include "QuorvelApp.h"

#include "Automation/AgentControl.h"
#include "Automation/AppNotifications.h"
#include "DesktopColorScheme.h"
#include "HeadlessDisplay.h"
#include "MenuBarLabel.h"
#include "MenuBarWindow.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "SessionBus.h"
#include "SettingsWindow.h"
#include "SingleInstanceGuard.h"
#include "StartupTrace.h"
#include "StatusItemFactory.h"
#include "UpdateKit/MainBundle.h"
#include "Updates/AppUpdater.h"
#include "Views/SettingsView.h"
#include "Views/ZoneListView.h"
#include "WindowAppearanceDriver.h"
#include "support/theme/ThemeStyle.h"

#include <QApplication>
#include <QTimer>

int QuorvelApp::run(int argc, char** argv) {
    HeadlessDisplay::prepare();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("dev.tessom.quorvel"));
    QApplication::setStyle(new ThemeStyle);

    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstanceGuard guard;
    if (!guard.claim(arguments)) {
        return 0;
    }
    QuorvelApp app;
    connect(&guard, &SingleInstanceGuard::reopenRequested, &app, &QuorvelApp::reopen);
    return QApplication::exec();
}

QuorvelApp::QuorvelApp() {
    QApplication::setQuitOnLastWindowClosed(
        m_delegate.applicationShouldTerminateAfterLastWindowClosed());
    m_defaults = std::make_unique<DefaultsFile>(DefaultsFile::standardPath());
    m_store = makeStore(*m_defaults);
    startAgentServices();
    buildScenes();
}

QuorvelApp::~QuorvelApp() = default;

std::unique_ptr<ZoneStore> QuorvelApp::makeStore(DefaultsFile& defaults) {
    return std::make_unique<ZoneStore>(defaults);
}

// The channel starts before any window is shown, so automation can reach the app at once.
void QuorvelApp::startAgentServices() {
    m_updates = std::make_unique<AppUpdater>(*m_defaults, UpdateKit::MainBundle::path());
    m_agents = std::make_unique<AgentControl>(*m_store, *m_updates, *this);
    m_agents->start();
}

Clock& QuorvelApp::clock() {
    if (!m_clock) {
        m_clock = std::make_unique<Clock>();
    }
    return *m_clock;
}

void QuorvelApp::buildScenes() {
    const auto bus = SessionBus::connection();
    m_desktop = std::make_unique<DesktopColorScheme>(bus);

    m_menuBarWindow = std::make_unique<MenuBarWindow>();
    auto* cityList = new ZoneListView(*m_store, clock(), m_updates.get());
    connect(cityList, &ZoneListView::quitRequested, qApp, &QCoreApplication::quit);
    m_menuBarWindow->setContent(cityList);
    new WindowAppearanceDriver(*m_menuBarWindow, *m_store, *m_desktop);
    connect(m_menuBarWindow.get(), &MenuBarWindow::appeared, this, [this] { clock().refresh(); });

    m_label = std::make_unique<MenuBarLabel>(*m_store, clock(), *m_desktop);
    m_statusItem = StatusItemFactory::make(bus);
    connect(m_label.get(), &MenuBarLabel::contentChanged, this, &QuorvelApp::refreshStatusItem);
    connect(m_label.get(), &MenuBarLabel::settingsRequested, this, &QuorvelApp::openSettings);
    connect(m_statusItem.get(), &StatusItem::activated, m_menuBarWindow.get(),
            &MenuBarWindow::toggle);
    connect(m_statusItem.get(), &StatusItem::shown, this, &StartupTrace::statusItemShown);
    refreshStatusItem();

    connect(m_store.get(), &ZoneStore::formatChanged, this, &QuorvelApp::applyClockCadence);
    applyClockCadence();

    QTimer::singleShot(0, m_label.get(),
                       [this] { m_label->appeared(QApplication::arguments().mid(1)); });
}

void QuorvelApp::applyClockCadence() {
    clock().setShowsSeconds(m_store->format() == MenuBarFormat::labelTime24Seconds);
}

void QuorvelApp::refreshStatusItem() {
    m_statusItem->setContent(m_label->content());
}

void QuorvelApp::openSettings() {
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>();
        m_settingsWindow->setContent(new SettingsView(*m_store, clock(), *m_updates, *m_agents));
        new WindowAppearanceDriver(*m_settingsWindow, *m_store, *m_desktop);
    }
    m_settingsWindow->present();
}

// Through the label, which brings the app forward first, as a reopen without windows does.
void QuorvelApp::showSettingsTab(const QString& tab) {
    m_agents->setSettingsTab(tab);
    AppNotifications::shared().postShowSettings();
}

void QuorvelApp::quit() {
    QCoreApplication::quit();
}

void QuorvelApp::reopen(const QStringList& arguments) {
    m_delegate.applicationShouldHandleReopen(hasVisibleWindows());
    if (MenuBarLabel::asksForSettings(arguments)) {
        openSettings();
    }
}

bool QuorvelApp::hasVisibleWindows() const {
    return m_menuBarWindow->isVisible() || (m_settingsWindow && m_settingsWindow->isVisible());
}
