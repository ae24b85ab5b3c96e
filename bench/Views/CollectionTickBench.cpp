#include "Model/Clock.h"
#include "Model/SavedZone.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/TimeZone.h"
#include "Views/ZoneCollectionView.h"
#include "support/theme/AccessibilitySettings.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int cityCount = 50;

// Fifty saved cities across the whole zone database, every fifth one nicknamed and pinned,
// written straight into the domain file as the store would save them.
SavedZoneList fiftyCities() {
    const QStringList& known = TimeZone::knownIdentifiers();
    SavedZoneList zones;
    for (int index = 0; index < cityCount; ++index) {
        const bool special = index % 5 == 0;
        zones.append({.id = QUuid::createUuid(),
                      .identifier = known.at(index * known.size() / cityCount),
                      .customLabel = special ? std::optional(QStringLiteral("Team %1").arg(index))
                                             : std::nullopt,
                      .isPinned = special});
    }
    return zones;
}

} // namespace

// One clock tick with fifty cards: every row takes the new time, then the window's visible part
// of the collection is painted.
static void BM_CollectionTick(benchmark::State& state) {
    QTemporaryDir folder;
    DefaultsFile defaults(folder.filePath(QStringLiteral("domain.plist")));
    defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
    defaults.set(QStringLiteral("quorvel.zones"),
                 PlistValue::data(SavedZoneCoding::encode(fiftyCities())));
    ZoneStore store(defaults);
    QDateTime now(QDate(2024, 3, 10), QTime(20, 9), QTimeZone::utc());
    Clock clock([&now] { return now; },
                [] { return *TimeZone::named(QStringLiteral("America/Los_Angeles")); }, nullptr);
    AccessibilitySettings accessibility;
    ZoneCollectionView view(store, clock, false, nullptr, &accessibility);
    view.resize(400, 480);
    view.show();
    QApplication::processEvents();
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        now = now.addSecs(60);
        clock.refresh();
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["cards"] = double(store.storedZones().size());
}
BENCHMARK(BM_CollectionTick)->Unit(benchmark::kMillisecond);
