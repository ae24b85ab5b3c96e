#include "FakeAgentApp.h"
#include "HelperProcess.h"

#include <benchmark/benchmark.h>

// One `quorvel status` as a caller sees it, from starting the process to its exit, against a fake
// app that answers at once; beside it the bare cost of starting a process. Each repetition is one
// run, so the reported median is the median over the runs.
namespace {

constexpr int runs = 200;

void BM_QuorvelStatus(benchmark::State& state) {
    static FakeAgentApp app;
    static const bool serving = [] {
        app.serve([](const std::vector<std::string>&) {
            return std::optional<std::string>(R"({"ok":true,"output":"{\"app\":\"Quorvel\"}"})");
        });
        return true;
    }();
    const HelperProcess helper{{"XDG_RUNTIME_DIR=" + app.runtimeDirectory().string()}};
    for (auto _ : state) {
        if (!serving || helper.run({"status"}).status != 0) {
            state.SkipWithError("quorvel status failed");
        }
    }
}

void BM_BinTrue(benchmark::State& state) {
    const HelperProcess binTrue{{}, "/bin/true"};
    for (auto _ : state) {
        if (binTrue.run({}).status != 0) {
            state.SkipWithError("/bin/true failed");
        }
    }
}

} // namespace

BENCHMARK(BM_QuorvelStatus)
    ->Iterations(1)
    ->Repetitions(runs)
    ->ReportAggregatesOnly()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinTrue)
    ->Iterations(1)
    ->Repetitions(runs)
    ->ReportAggregatesOnly()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
