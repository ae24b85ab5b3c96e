#include "Automation/AgentControl.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItem.h"
#include "RecordingAppHost.h"
#include "RecordingWorkspace.h"
#include "SnapshotRegistry.h"
#include "TestDesktopSettings.h"
#include "Updates/AppUpdater.h"
#include "Views/SettingsView.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

class EnabledLoginItem : public LoginItem {
public:
    Status status() const override { return Status::enabled; }
    bool registerItem(QString*) override { return true; }
    bool unregisterItem(QString*) override { return true; }
    void openFolder(Workspace&) const override {}
};

// What every settings snapshot shows: two pinned cities and one more, at a fixed time, in a
// defaults domain of its own; no update feed, so the updater's start-up message shows.
struct SettingsScene {
    SettingsScene() {
        defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        store.addZone(QStringLiteral("Europe/Lisbon"), QStringLiteral("Home"), true);
        store.addZone(QStringLiteral("Asia/Tokyo"), std::nullopt, true);
        store.addZone(QStringLiteral("America/New_York"), QStringLiteral("Studio"), false);
    }

    QTemporaryDir folder;
    DefaultsFile defaults{folder.filePath(QStringLiteral("domain.plist"))};
    ZoneStore store{defaults};
    Clock clock{[] { return QDateTime(QDate(2024, 3, 10), QTime(20, 9, 30), QTimeZone::utc()); },
                [] { return *TimeZone::named(QStringLiteral("Europe/Lisbon")); }, nullptr};
    AppUpdater updates{defaults, folder.filePath(QStringLiteral("Quorvel.app"))};
    RecordingAppHost host;
    AgentControl agents{store, updates, host, std::nullopt};
    EnabledLoginItem login;
    TestDesktopSettings desktop;
    RecordingWorkspace workspace;
    Environment environment{folder.filePath(QStringLiteral("Quorvel.app")), login, desktop,
                            workspace};
};

SettingsScene* sharedScene = nullptr;

// Made with the first snapshot and removed (with its folder) while the application still exists.
SettingsScene& scene() {
    if (!sharedScene) {
        sharedScene = new SettingsScene;
        qAddPostRoutine([] {
            delete sharedScene;
            sharedScene = nullptr;
        });
    }
    return *sharedScene;
}

std::function<QWidget*()> settingsOn(const char* tab) {
    return [tab] {
        SettingsScene& shared = scene();
        shared.agents.setSettingsTab(QString::fromLatin1(tab));
        return new SettingsView(shared.store, shared.clock, shared.updates, shared.agents,
                                shared.environment);
    };
}

const bool registered =
    registerSnapshot(QStringLiteral("settings-cities"), settingsOn("Cities")) &&
    registerSnapshot(QStringLiteral("settings-menu-bar"), settingsOn("Menu bar")) &&
    registerSnapshot(QStringLiteral("settings-general"), settingsOn("General"));

} // namespace
