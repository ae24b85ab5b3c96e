/*
 * Benchmarks the UpdateKit updater in three ways: a full user-requested check against a locally
 * served feed of fifty signed items, verifying and unpacking a signed 20 MiB archive, and counting
 * the timer events of an idle started updater. OfferCounter plays the user's side. It answers each
 * callback that carries a reply or acknowledgement at once and declines every offer, so sessions
 * end without windows. The release tool produces the keys, the signatures and the feed text.
 */
#include "IdleEventCounter.h"
#include "Platform/DefaultsFile.h"
#include "ReleaseTool.h"
#include "TemporaryFolder.h"
#include "TestArchive.h"
#include "TestBundle.h"
#include "UpdateKit/ArchiveSignature.h"
#include "UpdateKit/UpdatePreparation.h"
#include "UpdateKit/Updater.h"
#include "UpdateKit/UserDriver.h"
#include "UpdateKit/backend/LibraryBackend.h"
#include "UpdateServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using UpdateKit::UpdateChoice;

namespace {

// Notes when an update is offered and declines it, without windows.
class OfferCounter : public UpdateKit::UserDriver {
public:
    // Callbacks without a reply do nothing. Every callback that hands over a Reply or
    // Acknowledgement calls it at once, which lets the updater's session finish.
    void showUserInitiatedUpdateCheck(Cancellation) override {}
    void showUpdateFound(const UpdateKit::AppcastItem&, const UpdateKit::UserUpdateState&,
                         Reply reply) override {
        // The timed loop compares this count before and after a check to tell whether an offer
        // came.
        ++offers;
        reply(UpdateChoice::dismiss);
        // waiting is set only while a timed check runs and is null otherwise.
        if (waiting)
            waiting->quit();
    }
    void showUpdaterError(const UpdateKit::UpdateError& error, Acknowledgement done) override {
        // The description is kept, and the error is then acknowledged so the updater can go on.
        errors.push_back(error.description.toStdString());
        done();
    }
    void showUpdateNotFound(const UpdateKit::UpdateError&, Acknowledgement done) override {
        done();
    }
    void showDownloadInitiated(Cancellation) override {}
    void showDownloadProgress(std::int64_t, std::int64_t) override {}
    void showDownloadDidStartExtractingUpdate() override {}
    // An install prompt is dismissed too, so the benchmark never installs anything.
    void showReadyToInstallAndRelaunch(Reply reply) override { reply(UpdateChoice::dismiss); }
    void dismissUpdateInstallation() override {}
    int offers = 0;
    std::vector<std::string> errors;
    // Quit at the offer: a loop wakes at once, where polling would round up to its interval.
    QEventLoop* waiting = nullptr;
};

// Runs the release tool once per item and once for the feed, and returns the feed text. The items
// are versions 1.1 to 1.50, all pointing at the one small archive. private.key and notes.html must
// already exist in the folder, and the caller writes both first.
std::string feedOfFiftyItems(const std::string& folder, const std::string& url) {
    std::ofstream(folder + "/archive") << "bytes";
    std::string items;
    for (int minor = 0; minor < 50; ++minor) {
        items += releaseTool({"item", folder + "/private.key", folder + "/archive", "--version",
                              "1." + std::to_string(minor + 1), "--url", url, "--notes-file",
                              folder + "/notes.html"});
    }
    std::ofstream(folder + "/items.xml") << items;
    return releaseTool({"feed", "Bench", folder + "/items.xml"});
}

} // namespace

// From the user's request to the offer, against a local feed of fifty signed items.
static void BM_CheckFindsTheUpdateInAFeedOfFiftyItems(benchmark::State& state) {
    TemporaryFolder folder;
    fs::create_directories(folder.file("served"));
    UpdateServer server(folder.file("served"));
    // The first line of generate-keys' output is the public key that goes into the bundle's
    // UKPublicEDKey entry below.
    const std::string key = firstLine(releaseTool({"generate-keys", folder.file("private.key")}));
    std::ofstream(folder.file("notes.html")) << "<p>Release notes with <b>some</b> text.</p>";
    std::ofstream(folder.file("served/appcast.xml"))
        << feedOfFiftyItems(folder.path(), server.url("archive"));
    fs::create_directories(folder.file("installed"));
    // The installed app is at version 1.0, below every item's 1.x version. Its UKFeedURL entry
    // points at the served appcast.
    const QString bundle = TestBundle::makeApp(
        folder.file("installed"), QStringLiteral("dev.example.bench"), QStringLiteral("1.0"),
        {{QStringLiteral("UKFeedURL"),
          PlistValue::string(QString::fromStdString(server.url("appcast.xml")))},
         {QStringLiteral("UKPublicEDKey"), PlistValue::string(QString::fromStdString(key))}});
    DefaultsFile defaults(QString::fromStdString(folder.file("domain.plist")));
    OfferCounter driver;
    UpdateKit::Updater updater(TestBundle::withBackend(bundle), bundle, driver, defaults);
    updater.start();
    for (auto _ : state) {
        const int before = driver.offers;
        // Each iteration uses a fresh loop. It quits either at the offer, through driver.waiting,
        // or after ten seconds.
        QEventLoop loop;
        driver.waiting = &loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        updater.checkForUpdates();
        loop.exec();
        driver.waiting = nullptr;
        // If the timeout quit the loop, the count is unchanged and the run stops with an error.
        if (driver.offers == before) {
            state.SkipWithError("no offer");
            break;
        }
        // Waiting for the session to end is untimed. The next check starts only after the updater
        // again reports that it can check.
        state.PauseTiming();
        const bool ended = QTest::qWaitFor([&] { return updater.canCheckForUpdates(); }, 10000);
        state.ResumeTiming();
        if (!ended) {
            state.SkipWithError("the session did not end");
            break;
        }
    }
}
// Wall-clock time is reported because an iteration mostly waits inside an event loop rather than
// using this thread's CPU.
BENCHMARK(BM_CheckFindsTheUpdateInAFeedOfFiftyItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// Signature check over a 20 MB archive and unpacking the bundle in it.
static void BM_VerifyAndUnpackTwentyMegabytes(benchmark::State& state) {
    TemporaryFolder folder;
    // 20 × 1024 × 1024 = 20,971,520 bytes. The mt19937 output spans every byte value, so the data
    // compresses poorly.
    std::string payload(20 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (char& byte : payload)
        byte = static_cast<char>(random());
    // This bundle, at version 2.0, is built only to supply the Info.plist packed into the archive.
    const QString info = TestBundle::makeApp(
        folder.file("info"), QStringLiteral("dev.example.bench"), QStringLiteral("2.0"));
    const std::string key = firstLine(releaseTool({"generate-keys", folder.file("private.key")}));
    TestArchive::write(folder.file("update.tar"),
                       {{"Bench.app", AE_IFDIR},
                        {"Bench.app/Contents", AE_IFDIR},
                        {"Bench.app/Contents/Info.plist", AE_IFREG,
                         TestArchive::readBytes((info + "/Contents/Info.plist").toStdString())},
                        {"Bench.app/Contents/MacOS", AE_IFDIR},
                        {"Bench.app/Contents/MacOS/Test", AE_IFREG, "#!/bin/sh\n", {}, false, 0755},
                        {"Bench.app/Contents/Resources", AE_IFDIR},
                        {"Bench.app/Contents/Resources/data", AE_IFREG, payload}});
    // The signature is the first line of the sign command's output over the finished archive.
    const std::string signature =
        firstLine(releaseTool({"sign", folder.file("private.key"), folder.file("update.tar")}));
    const auto publicKey = UpdateKit::ArchiveSignature::publicKey(QString::fromStdString(key));
    UpdateKit::CancelFlag notCancelled;
    const UpdateKit::LibraryBackend backend;
    int run = 0;
    for (auto _ : state) {
        // Each run unpacks into a new folder (unpacked0, unpacked1, …), created outside the
        // timing.
        state.PauseTiming();
        const QString unpack =
            QString::fromStdString(folder.file("unpacked" + std::to_string(run++)));
        QDir().mkpath(unpack);
        state.ResumeTiming();
        // The preparation gets the archive, its signature, the public key, the destination, the
        // bundle identifier, the installed 1.0 and offered 2.0 versions, and the standard limits.
        const UpdateKit::UpdatePreparation preparation{
            QString::fromStdString(folder.file("update.tar")),
            QString::fromStdString(signature),
            *publicKey,
            unpack,
            QStringLiteral("dev.example.bench"),
            QStringLiteral("1.0"),
            QStringLiteral("2.0"),
            UpdateKit::UpdateLimits::standard()};
        const auto outcome = preparation.run(backend, notCancelled);
        if (outcome.error) {
            state.SkipWithError(outcome.error->toStdString().c_str());
            break;
        }
        state.PauseTiming();
        // The unpacked tree is removed untimed, so the disk does not fill across iterations.
        QDir(unpack).removeRecursively();
        state.ResumeTiming();
    }
    // Only the payload is counted, 20,971,520 bytes per iteration; the other small entries are
    // left out.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(BM_VerifyAndUnpackTwentyMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A started updater with automatic checks off, left alone for two seconds: no timer of its own
// may fire. The counter "wakeups" must stay 0.
static void BM_NoWakeUpsWhileAutomaticChecksAreOff(benchmark::State& state) {
    TemporaryFolder folder;
    const QString bundle = TestBundle::make(folder.path(), TestBundle::feedEntries());
    DefaultsFile defaults(QString::fromStdString(folder.file("domain.plist")));
    OfferCounter driver;
    UpdateKit::Updater updater(bundle, bundle, driver, defaults);
    updater.start();
    // runIdle counts the timer events over 2,000 ms. No check is requested, so the driver is never
    // called.
    state.counters["wakeups"] = runIdle(state, 2000).timers;
}
// A single iteration is enough because the counter, not the duration, is the result.
BENCHMARK(BM_NoWakeUpsWhileAutomaticChecksAreOff)->Iterations(1)->Unit(benchmark::kMillisecond);
