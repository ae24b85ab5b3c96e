#include "App/StatusIcon.h"
#include "App/StatusItemHost.h"
#include "IdleEventCounter.h"
#include "TestBus.h"
#include "TestStatusNotifierWatcher.h"
#include "TestSystemTray.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

StatusItemContent someContent() {
    return {StatusIcon::images(false), QImage(120, 18, QImage::Format_ARGB32_Premultiplied),
            QStringLiteral("LON 09:05 │ NYC 04:05"),
            QStringLiteral("Quorvel, LON 09:05 │ NYC 04:05"), false};
}

// The app's host and a panel that comes and goes, each on its own connection to a private bus.
struct Desktop {
    TestBus bus;
    int panels = 0;
    TestSystemTray tray;
    std::unique_ptr<StatusItemHost> host;

    Desktop() {
        host = std::make_unique<StatusItemHost>(bus.connect(QStringLiteral("app")), tray, QString(),
                                                someContent);
        host->start();
    }
    ~Desktop() { host.reset(); }
    QDBusConnection panel() { return bus.connect(QStringLiteral("panel%1").arg(++panels)); }
};

} // namespace

// A panel starts while the app runs (launch at login starts the app first): from the moment the
// watcher owns its name to the item's registration with it. Then the panel goes again and the
// strip takes over, untimed. Goal: median <= 300 ms.
static void BM_WatcherAppearsToItemRegistered(benchmark::State& state) {
    Desktop desktop;
    QList<double> milliseconds;
    for (auto _ : state) {
        QDBusConnection panel = desktop.panel();
        QElapsedTimer clock;
        clock.start();
        auto watcher = std::make_unique<TestStatusNotifierWatcher>(panel);
        if (!waitUntil([&] { return !watcher->registeredItems.isEmpty(); })) {
            state.SkipWithError("the item did not register within five seconds");
            return;
        }
        milliseconds << clock.nsecsElapsed() / 1e6;
        watcher.reset();
        waitUntil([&] { return desktop.host->kind() == StatusItemHost::Kind::strip; });
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["max_ms"] = milliseconds.last();
}
BENCHMARK(BM_WatcherAppearsToItemRegistered)->Iterations(30)->Unit(benchmark::kMillisecond);

// The item registered on a panel and nothing changing for ten seconds: no timer may wake the app
// (the clock's own minute timer is not part of this setup).
static void BM_RegisteredItemIdle(benchmark::State& state) {
    Desktop desktop;
    TestStatusNotifierWatcher watcher(desktop.panel());
    waitUntil([&] { return !watcher.registeredItems.isEmpty(); });

    state.counters["timer_events"] = runIdle(state, 10'000).timers;
}
BENCHMARK(BM_RegisteredItemIdle)->Iterations(1)->Unit(benchmark::kSecond);
