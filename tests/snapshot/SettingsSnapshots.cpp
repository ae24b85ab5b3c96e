#include "Automation/AgentControl.h"
#include "IdleUpdateDriver.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItem.h"
#include "RecordingAppHost.h"
#include "RecordingWorkspace.h"
#include "SnapshotRegistry.h"
#include "TestDesktopSettings.h"
#include "Updates/AppUpdater.h"
#include "Views/SettingsCitiesTab.h"
#include "Views/SettingsView.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <optional>
#include <vector>

namespace {

class EnabledLoginItem : public LoginItem {
public:
    Status status() const override { return Status::enabled; }
    bool registerItem(QString*) override { return true; }
    bool unregisterItem(QString*) override { return true; }
    void openFolder(Workspace&) const override {}
};

struct City {
    const char* identifier;
    std::optional<QString> nickname;
    bool pinned;
};

// Two pinned cities and one more.
const std::vector<City> usualCities{{"Europe/Lisbon", QStringLiteral("Home"), true},
                                    {"Asia/Tokyo", std::nullopt, true},
                                    {"America/New_York", QStringLiteral("Studio"), false}};
// Four pinned cities, one with a long nickname: a menu-bar text wider than the window.
const std::vector<City> longMenuBar{
    {"Europe/Lisbon", QStringLiteral("Home"), true},
    {"Asia/Tokyo", std::nullopt, true},
    {"America/New_York", QStringLiteral("The Big Apple office of my colleagues"), true},
    {"Europe/Stockholm", std::nullopt, true}};
// Nothing pinned: the preview shows its placeholder.
const std::vector<City> nothingPinned{{"Asia/Tokyo", std::nullopt, false}};

// The cities at a fixed time, in a defaults domain of its own; no update feed, so the
// updater's start-up message shows. It lives as long as the settings view made over it.
class SettingsScene : public QObject {
public:
    explicit SettingsScene(const std::vector<City>& cities) {
        defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        for (const City& city : cities)
            store.addZone(QString::fromLatin1(city.identifier), city.nickname, city.pinned);
    }

    QTemporaryDir folder;
    DefaultsFile defaults{folder.filePath(QStringLiteral("domain.plist"))};
    ZoneStore store{defaults};
    Clock clock{[] { return QDateTime(QDate(2024, 3, 10), QTime(20, 9, 30), QTimeZone::utc()); },
                [] { return *TimeZone::named(QStringLiteral("Europe/Lisbon")); }, nullptr};
    AppUpdater updates{defaults, folder.filePath(QStringLiteral("Quorvel.app")),
                       std::make_unique<IdleUpdateDriver>()};
    RecordingAppHost host;
    EnabledLoginItem login;
    TestDesktopSettings desktop;
    RecordingWorkspace workspace;
    Environment environment{folder.filePath(QStringLiteral("Quorvel.app")), login, desktop,
                            workspace};
    AgentControl agents{store, updates, host, environment, std::nullopt};
};

SettingsView* settingsView(const char* tab, const std::vector<City>& cities) {
    auto* scene = new SettingsScene(cities);
    scene->agents.setSettingsTab(QString::fromLatin1(tab));
    auto* view = new SettingsView(scene->store, scene->clock, scene->updates, scene->agents,
                                  scene->environment);
    // The view goes first: it saves what it edits into the scene's store as it closes.
    QObject::connect(view, &QObject::destroyed, scene, &QObject::deleteLater);
    return view;
}

std::function<QWidget*()> settingsOn(const char* tab,
                                     const std::vector<City>& cities = usualCities) {
    return [tab, &cities] { return settingsView(tab, cities); };
}

// General with the manual MCP setup open, scrolled to it once the form is laid out.
QWidget* manualSetupOpen() {
    SettingsView* view = settingsView("General", usualCities);
    auto* disclosure = view->findChild<QToolButton*>(QStringLiteral("manual-setup"));
    disclosure->setChecked(true);
    auto* form = qobject_cast<QScrollArea*>(view->tabs().currentWidget());
    auto* content = view->findChild<QWidget*>(QStringLiteral("manual-setup-content"));
    QTimer::singleShot(0, form, [form, disclosure, content] {
        form->ensureWidgetVisible(content, 0, 0);
        form->ensureWidgetVisible(disclosure, 0, 0);
    });
    return view;
}

// The add-city sheet over the settings window; the sheet belongs to the window.
QWidget* addCitySheet() {
    SettingsView* view = settingsView("Cities", usualCities);
    view->show();
    view->citiesTab().showAdd();
    return view->citiesTab().addSheet();
}

const bool registered =
    registerSnapshot(QStringLiteral("settings-cities"), settingsOn("Cities")) &&
    registerSnapshot(QStringLiteral("settings-add-city-sheet"), addCitySheet) &&
    registerSnapshot(QStringLiteral("settings-menu-bar"), settingsOn("Menu bar")) &&
    registerSnapshot(QStringLiteral("settings-menu-bar-long-preview"),
                     settingsOn("Menu bar", longMenuBar)) &&
    registerSnapshot(QStringLiteral("settings-menu-bar-empty-preview"),
                     settingsOn("Menu bar", nothingPinned)) &&
    registerSnapshot(QStringLiteral("settings-general"), settingsOn("General")) &&
    registerSnapshot(QStringLiteral("settings-general-manual-setup"), manualSetupOpen);

} // namespace
