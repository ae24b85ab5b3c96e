/*
 * Measures three things: one keystroke's zone search for four queries, building and showing the
 * menu-bar window over three pinned cities for the first time, and showing an existing window
 * again. The search reads the real city catalogue from the source tree together with the system's
 * known zone identifiers.
 */
#include "App/MenuBarWindow.h"
#include "Model/CityCatalog.h"
#include "Model/Clock.h"
#include "Model/ZoneSearch.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/SystemEvents.h"
#include "Platform/TimeZone.h"
#include "Views/ZoneListView.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QList<CityEntry>& catalogue() {
    // The catalogue is read and decoded once per process and cached in a function-static. A failed
    // open or decode leaves it empty, which BM_ZoneSearch reports as an error.
    static const QList<CityEntry> cities = [] {
        QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/data/cities.json"));
        file.open(QIODevice::ReadOnly);
        return CityCatalog::decode(file.readAll()).value_or(QList<CityEntry>{});
    }();
    return cities;
}

// DenseRange(0, 3) below picks a query by index, and SetLabel tags each result with its query.
const char* const queries[] = {"a", "new", "tokyo", "qqxz"};

// One keystroke's search over the real catalogue and the system's zones.
void BM_ZoneSearch(benchmark::State& state) {
    const QString query = QString::fromLatin1(queries[state.range(0)]);
    const QList<CityEntry>& cities = catalogue();
    const QStringList& zones = TimeZone::knownIdentifiers();
    if (cities.isEmpty())
        state.SkipWithError("data/cities.json did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZoneSearch::search(query, cities, zones));
    state.SetLabel(queries[state.range(0)]);
}
BENCHMARK(BM_ZoneSearch)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The menu-bar window with the city list of three cities, as the app holds it.
struct MenuBarScene {
    QTemporaryDir folder;
    DefaultsFile defaults{folder.filePath(QStringLiteral("dev.tessom.quorvel.plist"))};
    ZoneStore store{defaults};
    SystemEvents events;
    Clock clock{events};
    // Each addZone call pins its city and makes its own durable write before any timing starts.
    MenuBarScene() {
        for (const char* zone : {"Europe/London", "Asia/Tokyo", "America/New_York"})
            store.addZone(QString::fromLatin1(zone), std::nullopt, true);
    }
};

// Making the window and its content and showing it, as on the first click.
void BM_OpenMenuBarWindowFirstTime(benchmark::State& state) {
    MenuBarScene scene;
    for (auto _ : state) {
        // The window is made and destroyed inside the loop, so every iteration pays the first-show
        // cost.
        MenuBarWindow window;
        window.setContent(new ZoneListView(scene.store, scene.clock, nullptr, {}));
        window.toggle(QRect());
        // Processing events lets the show and its layout happen inside the timed part.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
}
BENCHMARK(BM_OpenMenuBarWindowFirstTime)->Unit(benchmark::kMillisecond);

// Showing the existing window again, as on every later click.
void BM_ReopenMenuBarWindow(benchmark::State& state) {
    MenuBarScene scene;
    MenuBarWindow window;
    window.setContent(new ZoneListView(scene.store, scene.clock, nullptr, {}));
    for (auto _ : state) {
        window.toggle(QRect());
        QCoreApplication::processEvents();
        // Toggling again closes the window untimed, so each timed toggle is a reopen.
        state.PauseTiming();
        window.toggle(QRect());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReopenMenuBarWindow)->Unit(benchmark::kMillisecond);

} // namespace
