#include "Platform/TimeZone.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Naming the system zone when /etc/localtime is a plain copy: every zone file of the database
// of the same size is compared. Two folders taken in turn, so no answer comes from the cache.
void BM_LocalZoneOfAPlainCopy(benchmark::State& state) {
    QTemporaryDir first;
    QTemporaryDir second;
    for (const QTemporaryDir* folder : {&first, &second})
        QFile::copy(QStringLiteral("/usr/share/zoneinfo/Europe/Oslo"),
                    folder->filePath(QStringLiteral("localtime")));
    bool useFirst = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeZone::current((useFirst ? first : second).path()));
        useFirst = !useFirst;
    }
}
BENCHMARK(BM_LocalZoneOfAPlainCopy)->Unit(benchmark::kMillisecond);

} // namespace
