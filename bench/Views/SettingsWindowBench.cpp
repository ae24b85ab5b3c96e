/*
 * Measures how long opening the settings window takes, over a store that already holds four
 * cities. Everything the view needs is built once, outside the timed loop: a defaults file in a
 * temporary folder, the zone store, a clock, an updater on an idle driver, a recording host and a
 * fixed login item, tied together through an Environment and AgentControl. Each iteration times
 * making, presenting and exposing a fresh window, then closes it with timing paused.
 */
#include "App/SettingsWindow.h"
#include "Automation/AgentControl.h"
#include "IdleUpdateDriver.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/DesktopSettings.h"
#include "Platform/LoginItem.h"
#include "Platform/SystemEvents.h"
#include "Platform/desktop/DesktopWorkspace.h"
#include "RecordingAppHost.h"
#include "Updates/AppUpdater.h"
#include "Views/SettingsView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// Reports notRegistered and succeeds on register and unregister without touching the system, so
// every run shows the same login state.
class FixedLoginItem : public LoginItem {
public:
    Status status() const override { return Status::notRegistered; }
    bool registerItem(QString*) override { return true; }
    bool unregisterItem(QString*) override { return true; }
    void openFolder(Workspace&) const override {}
};

// Opening the settings: the window and its content made, shown and exposed on screen, over a
// store with a few saved cities.
void BM_OpenSettingsWindow(benchmark::State& state) {
    QTemporaryDir folder;
    DefaultsFile defaults(folder.filePath(QStringLiteral("domain.plist")));
    // Written before the ZoneStore reads the defaults, so the store is built over a file that
    // already holds this key.
    defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
    ZoneStore store(defaults);
    for (const char* zone : {"Europe/Lisbon", "Asia/Tokyo", "America/New_York", "Australia/Perth"})
        store.addZone(QString::fromLatin1(zone), std::nullopt, true);
    SystemEvents events;
    Clock clock(events);
    AppUpdater updates(defaults, folder.filePath(QStringLiteral("Quorvel.app")),
                       std::make_unique<IdleUpdateDriver>());
    RecordingAppHost host;
    FixedLoginItem login;
    DesktopSettings desktop;
    DesktopWorkspace workspace(std::nullopt);
    const Environment environment{folder.filePath(QStringLiteral("Quorvel.app")), login, desktop,
                                  workspace};
    AgentControl agents(store, updates, host, environment, std::nullopt);
    for (auto _ : state) {
        SettingsWindow window;
        window.setContent(new SettingsView(store, clock, updates, agents, environment));
        window.present();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("the window was never exposed");
        // Closing and draining events stay untimed; processEvents lets the close take effect
        // before the next iteration makes another window.
        state.PauseTiming();
        window.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);

} // namespace
