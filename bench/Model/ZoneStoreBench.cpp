#include "BenchStore.h"
#include "Model/ZoneLabel.h"

#include <benchmark/benchmark.h>

BenchStore::BenchStore(int count, bool pinned) {
    QStringList identifiers = ZoneLabel::shortCodes().keys();
    identifiers.sort();
    SavedZoneList zones;
    for (int i = 0; i < count; ++i) {
        const QString nickname = QStringLiteral("City %1").arg(i);
        zones.append(SavedZone{QUuid::createUuid(), identifiers.at(i % identifiers.size()),
                               i < identifiers.size() ? std::nullopt : std::optional(nickname),
                               pinned});
    }
    m_defaults.set(QStringLiteral("quorvel.zones"),
                   PlistValue::data(SavedZoneCoding::encode(zones)));
    m_defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
    m_store = std::make_unique<ZoneStore>(m_defaults);
}

namespace {

// One list operation with its durable write: the list is encoded and the domain file replaced.
void BM_TogglePinWithWrite(benchmark::State& state) {
    BenchStore bench(int(state.range(0)), false);
    ZoneStore& store = bench.store();
    const QUuid id = store.storedZones().first().id;
    for (auto _ : state)
        store.togglePin(id);
}
BENCHMARK(BM_TogglePinWithWrite)->Arg(10)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

// The model's share of that operation: encoding the list, without the file replacement.
void BM_EncodeList(benchmark::State& state) {
    BenchStore bench(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(SavedZoneCoding::encode(bench.store().storedZones()));
}
BENCHMARK(BM_EncodeList)->Arg(10)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Reading the saved list back, as every start does.
void BM_DecodeList(benchmark::State& state) {
    BenchStore bench(int(state.range(0)), false);
    const PlistValue stored =
        PlistValue::data(SavedZoneCoding::encode(bench.store().storedZones()));
    for (auto _ : state)
        benchmark::DoNotOptimize(SavedZoneCoding::decode(stored));
}
BENCHMARK(BM_DecodeList)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
