/*
 * Measures how long the menu-bar clock's text and its drawn image take for 1, 5 and 20 pinned
 * cities. Every iteration reads the same fixed moment and the same zone, so it repeats identical
 * work.
 */
#include "BenchStore.h"
#include "Model/Clock.h"
#include "Model/image/MenuBarClockText.h"

#include <benchmark/benchmark.h>

namespace {

// A clock that stays at Monday 09:05 in London.
std::unique_ptr<Clock> mondayMorningClock() {
    return std::make_unique<Clock>(
        [] { return QDateTime(QDate(2026, 1, 5), QTime(9, 5), Qt::UTC); },
        [] { return *TimeZone::named(QStringLiteral("Europe/London")); }, nullptr);
}

void BM_MenuBarText(benchmark::State& state) {
    // Every city is pinned, so each one counted by the argument is in the store's pinned set.
    BenchStore bench(int(state.range(0)), true);
    const auto clock = mondayMorningClock();
    for (auto _ : state)
        benchmark::DoNotOptimize(MenuBarClockText::value(bench.store(), *clock));
}
BENCHMARK(BM_MenuBarText)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_MenuBarImage(benchmark::State& state) {
    BenchStore bench(int(state.range(0)), true);
    const auto clock = mondayMorningClock();
    for (auto _ : state)
        benchmark::DoNotOptimize(MenuBarClockText::image(bench.store(), *clock, true, 2.0));
}
BENCHMARK(BM_MenuBarImage)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
