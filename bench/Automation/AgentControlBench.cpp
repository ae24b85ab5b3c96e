/*
 * Times how fast AgentControl answers a burst of request files placed in its channel folder,
 * through the real controller, store, updater and login item. Every collaborator is built on paths
 * inside one temporary folder, and the controller is started once before timing. Each iteration
 * writes N copies of one encoded request under fresh random base names, then drives the event loop
 * until each matching response file exists. Responses are deleted untimed afterwards, so the
 * channel folder does not fill up across iterations.
 */
#include "AgentShared/AgentRequest.h"
#include "Automation/AgentControl.h"
#include "IdleUpdateDriver.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItemAutostart.h"
#include "Platform/posix/UUID.h"
#include "RecordingAppHost.h"
#include "TemporaryFolder.h"
#include "TestBundle.h"
#include "TestEnvironment.h"
#include "Updates/AppUpdater.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One burst of requests placed at once, from the directory event to the last response written,
// through the real controller, interpreter and files.
void BM_ServeRequestBurst(benchmark::State& state) {
    TemporaryFolder folder;
    DefaultsFile defaults(QString::fromStdString(folder.file("domain.plist")));
    ZoneStore store(defaults);
    const QString bundle = TestBundle::make(folder.path(), {});
    AppUpdater updater(defaults, bundle, std::make_unique<IdleUpdateDriver>());
    const std::string channel = folder.file("channel");
    RecordingAppHost host;
    LoginItemAutostart loginItem(QString::fromStdString(folder.file("autostart/entry.desktop")),
                                 QString::fromStdString(folder.file("Quorvel")));
    TestEnvironment environment(bundle, loginItem);
    AgentControl control(store, updater, host, environment.environment, channel);
    control.start();
    // One request, carrying the controller's own token, is encoded once and reused for every file;
    // only the file names differ between requests.
    const std::string request = AgentRequest{control.token(), {"cities", "list"}}.encode();
    const auto count = std::size_t(state.range(0));
    for (auto _ : state) {
        std::vector<std::string> bases;
        for (std::size_t i = 0; i < count; ++i) {
            bases.push_back(channel + "/" + Posix::UUID::random().text());
            // Writing under a side name first and then renaming into the channel makes each
            // request appear there complete, never half written.
            std::ofstream(folder.file("aside")) << request;
            fs::rename(folder.file("aside"), bases.back() + ".request");
        }
        for (const auto& base : bases) {
            // WaitForMoreEvents blocks until an event arrives instead of spinning, and the
            // responses are awaited in the order the requests were placed.
            while (!fs::exists(base + ".response"))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.PauseTiming();
        for (const auto& base : bases)
            fs::remove(base + ".response");
        state.ResumeTiming();
    }
    // Items are requests, so Arg(50) over 20 iterations reports 1,000 items.
    state.SetItemsProcessed(std::int64_t(state.iterations() * count));
}
BENCHMARK(BM_ServeRequestBurst)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
