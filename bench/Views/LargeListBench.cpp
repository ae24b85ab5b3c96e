#include "App/MenuBarWindow.h"
#include "Model/Clock.h"
#include "Model/SavedZone.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/TimeZone.h"
#include "Views/ZoneListView.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A store over a real domain file holding `count` cities across the zone database, every
// hundredth one pinned, written straight into the file as the store would save them.
class LargeList {
public:
    explicit LargeList(int count) {
        const QStringList& known = TimeZone::knownIdentifiers();
        SavedZoneList zones;
        for (int index = 0; index < count; ++index)
            zones.append({.id = QUuid::createUuid(),
                          .identifier = known.at(index % known.size()),
                          .customLabel = QStringLiteral("City %1").arg(index),
                          .isPinned = index % 100 == 0});
        defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        defaults.set(QStringLiteral("quorvel.zones"),
                     PlistValue::data(SavedZoneCoding::encode(zones)));
        store = std::make_unique<ZoneStore>(defaults);
    }

    QTemporaryDir folder;
    DefaultsFile defaults{folder.filePath(QStringLiteral("domain.plist"))};
    std::unique_ptr<ZoneStore> store;
    Clock clock{[] { return QDateTime(QDate(2024, 3, 10), QTime(20, 9), QTimeZone::utc()); },
                [] { return *TimeZone::named(QStringLiteral("Europe/Oslo")); }, nullptr};
};

void paintOnce(QWidget& window) {
    QApplication::processEvents();
    QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}

// The list window over the list, open and painted once.
std::unique_ptr<MenuBarWindow> openWindow(LargeList& list) {
    auto window = std::make_unique<MenuBarWindow>();
    window->setContent(new ZoneListView(*list.store, list.clock, nullptr, {}));
    window->show();
    paintOnce(*window);
    return window;
}

} // namespace

// Start-up's share of the list window: it is made hidden, as the app makes it at launch.
static void BM_MakeHiddenListWindow(benchmark::State& state) {
    LargeList list(int(state.range(0)));
    for (auto _ : state) {
        MenuBarWindow window;
        window.setContent(new ZoneListView(*list.store, list.clock, nullptr, {}));
        benchmark::DoNotOptimize(window.layout());
        state.PauseTiming();
        window.setContent(new QWidget);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MakeHiddenListWindow)->Arg(10)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Opening the list window for the first time: shown and painted once (goal <= 200 ms with 10,000
// cities).
static void BM_OpenListWindow(benchmark::State& state) {
    LargeList list(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<MenuBarWindow>();
        window->setContent(new ZoneListView(*list.store, list.clock, nullptr, {}));
        state.ResumeTiming();
        window->show();
        paintOnce(*window);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenListWindow)->Arg(10)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Scrolling the open list window from the top to the end in one jump, and back.
static void BM_ScrollListWindowToTheEnd(benchmark::State& state) {
    LargeList list(int(state.range(0)));
    const auto window = openWindow(list);
    QScrollBar* bar = window->findChild<QScrollArea*>()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        paintOnce(*window);
        bar->setValue(0);
        paintOnce(*window);
    }
}
BENCHMARK(BM_ScrollListWindowToTheEnd)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One city added and removed while the list window is open, each with its durable write.
static void BM_AddAndRemoveWithListWindowOpen(benchmark::State& state) {
    LargeList list(int(state.range(0)));
    const auto window = openWindow(list);
    for (auto _ : state) {
        list.store->addZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Added"), false);
        paintOnce(*window);
        list.store->removeZone(list.store->storedZones().last().id);
        paintOnce(*window);
    }
}
BENCHMARK(BM_AddAndRemoveWithListWindowOpen)->Arg(10'000)->Unit(benchmark::kMillisecond);
