#include "App/MenuBarWindow.h"
#include "IdleEventCounter.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/TimeZone.h"
#include "Views/ZoneListView.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The city list window with its drifting petal, opened once and then hidden: for the next ten
// seconds nothing should wake it — no timer event and no repaint.
static void BM_HiddenListWindowIdle(benchmark::State& state) {
    QTemporaryDir folder;
    DefaultsFile defaults(folder.filePath(QStringLiteral("domain.plist")));
    ZoneStore store(defaults);
    Clock clock([] { return QDateTime::currentDateTimeUtc(); },
                [] { return *TimeZone::named(QStringLiteral("Europe/Oslo")); }, nullptr);
    MenuBarWindow window;
    window.setContent(new ZoneListView(store, clock, nullptr, {}));
    window.show();
    QApplication::processEvents();
    window.hide();
    QApplication::processEvents();

    const IdleEvents idle = runIdle(state, 10'000);
    state.counters["timer_events"] = idle.timers;
    state.counters["paint_events"] = idle.paints;
}
BENCHMARK(BM_HiddenListWindowIdle)->Iterations(1)->Unit(benchmark::kSecond);
