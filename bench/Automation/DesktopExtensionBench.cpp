#include "HandoffBundle.h"
#include "support/handoff/AgentHandoff.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Bytes that compress about as badly as a program does.
std::string programLikeBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() % 16);
    return bytes;
}

// One Connect for Claude Desktop around a server of the argument's size in MiB: about a release
// build's and a debug build's.
void BM_DesktopExtension(benchmark::State& state) {
    const HandoffBundle bundle;
    std::ofstream(bundle.server(), std::ios::binary | std::ios::trunc)
        << programLikeBytes(std::size_t(state.range(0)) << 20);
    bundle.writeShortVersion("<string>1.2.3</string>");
    bundle.writeLicences(std::string(64 << 10, 'L'));
    const QString executable = QString::fromStdString(bundle.executable());
    const QString directory = QString::fromStdString(bundle.handoffDirectory());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AgentHandoff::desktopExtension(QStringLiteral("Quorvel"), executable, directory));
}
BENCHMARK(BM_DesktopExtension)->Arg(4)->Arg(11)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
