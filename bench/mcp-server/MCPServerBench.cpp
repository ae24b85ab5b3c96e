// The MCP server as a client meets it: process start to the initialize answer, tools/list and a
// tools/call round trip on a running server, and the server's resident memory. Set
// QUORVEL_EVERYTHING_SERVER to the entry script of @modelcontextprotocol/server-everything to
// measure its start to the initialize answer beside ours.
#include "FakeBundle.h"
#include "MCPMessages.h"
#include "MCPProcess.h"
#include "TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

using nlohmann::json;

namespace {

// Built once with protocol version "2025-11-25" and id 0, and shared by every benchmark in this
// file.
const json initialize = mcpInitialize("2025-11-25", 0);

// Times only process start, the initialize request and its one answer line; finishing the process
// runs with timing paused, so shutdown cost is left out.
void startToInitialize(benchmark::State& state, const std::string& executable,
                       const std::vector<std::string>& argv) {
    for (auto _ : state) {
        MCPProcess server(executable, argv);
        server.send(initialize);
        benchmark::DoNotOptimize(server.readLine());
        state.PauseTiming();
        server.finish();
        state.ResumeTiming();
    }
}

void BM_StartToInitialize(benchmark::State& state) {
    // The built server's path serves as both the executable and argv[0].
    const auto server = FakeBundle::builtServer().string();
    startToInitialize(state, server, {server});
}
BENCHMARK(BM_StartToInitialize)->Unit(benchmark::kMillisecond);

void BM_EverythingServerStartToInitialize(benchmark::State& state) {
    const char* entry = std::getenv("QUORVEL_EVERYTHING_SERVER");
    // Without the variable the benchmark is reported as errored and returns before its loop runs.
    if (!entry) {
        state.SkipWithError("QUORVEL_EVERYTHING_SERVER is not set");
        return;
    }
    startToInitialize(state, "/usr/bin/node", {"node", entry, "stdio"});
}
BENCHMARK(BM_EverythingServerStartToInitialize)->Unit(benchmark::kMillisecond);

// A running server of a fixture bundle whose helper answers at once.
struct RunningServer {
    TemporaryFolder folder;
    // Members are made in declaration order, so the folder exists before the bundle is placed
    // inside it, and the process starts only once the bundle exists; the helper script just prints
    // "{}".
    FakeBundle bundle = FakeBundle::make(std::filesystem::path(folder.path()) / "Quorvel.app",
                                         FakeBundle::installedApp("#!/bin/sh\nprintf '{}'\n"));
    MCPProcess process{bundle.server().string(), {bundle.server().string()}};
    int nextId = 1;

    // Sends initialize up front so that every timed exchange runs on an initialized session.
    RunningServer() { exchange(initialize); }
    std::optional<std::string> exchange(json message) {
        // Each message is overwritten with a fresh id. The constructor's initialize goes out with
        // id 1 instead of its 0, and the first tools/list then takes id 2.
        message["id"] = nextId++;
        process.send(message);
        return process.readLine();
    }
    long residentKilobytes() {
        std::ifstream status("/proc/" + std::to_string(process.pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:")) {
                // substr(6) drops the "VmRSS:" label; stol skips the leading spaces and stops at "
                // kB". If no such line is found, the method returns -1.
                return std::stol(line.substr(6));
            }
        }
        return -1;
    }
};

void BM_ToolsList(benchmark::State& state) {
    RunningServer server;
    const json list = {{"jsonrpc", "2.0"}, {"method", "tools/list"}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.exchange(list));
    }
    // Sampled once after the loop, so the counter shows the memory held after every timed
    // exchange.
    state.counters["rss_kB"] = static_cast<double>(server.residentKilobytes());
}
BENCHMARK(BM_ToolsList)->Unit(benchmark::kMicrosecond);

void BM_ToolCallRoundTrip(benchmark::State& state) {
    RunningServer server;
    const json call = {
        {"jsonrpc", "2.0"}, {"method", "tools/call"}, {"params", {{"name", "cities_list"}}}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.exchange(call));
    }
    state.counters["rss_kB"] = static_cast<double>(server.residentKilobytes());
}
BENCHMARK(BM_ToolCallRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
