#include "Platform/DefaultsFile.h"

#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

// A saved list of `count` cities as the store writes it: an array of small dictionaries.
PlistValue savedList(int count) {
    PlistValue::Array cities;
    for (int index = 0; index < count; ++index)
        cities.push_back(PlistValue::dictionary({
            {"id",
             PlistValue::string(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())},
            {"identifier", PlistValue::string(QStringLiteral("Asia/Tokyo"))},
            {"customLabel", PlistValue::string(QStringLiteral("City %1").arg(index))},
            {"isPinned", PlistValue::boolean(index % 2 == 0)},
        }));
    return PlistValue::array(std::move(cities));
}

// Decoding a saved list, the shape checks before the library parses it included.
void BM_DecodeSavedList(benchmark::State& state) {
    const QByteArray bytes = savedList(int(state.range(0))).toBinary();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlistValue::fromBytes(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeSavedList)->Arg(10)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Encoding a value of many small dictionaries: what the writer pays for each object it numbers,
// shares and writes.
void BM_EncodeSavedList(benchmark::State& state) {
    const PlistValue list = savedList(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.toBinary());
}
BENCHMARK(BM_EncodeSavedList)->Arg(10)->Arg(10'000)->Unit(benchmark::kMillisecond);

// What start-up pays for the settings file: opening, checking and reading a domain whose list
// holds `count` cities.
void BM_ReadDomainFile(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("domain.plist"));
    DefaultsFile(path).set(QStringLiteral("quorvel.zones"),
                           PlistValue::data(savedList(int(state.range(0))).toBinary()));
    for (auto _ : state)
        benchmark::DoNotOptimize(DefaultsFile(path).object(QStringLiteral("quorvel.zones")));
}
BENCHMARK(BM_ReadDomainFile)->Arg(10)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
