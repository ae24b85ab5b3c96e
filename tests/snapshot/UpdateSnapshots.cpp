/*
 * Registers six states of the update window: checking, an update found, an information-only
 * update, a found update whose version text holds markup and whose notes are only a link,
 * downloading part way, and ready to install. Each factory makes a new UpdateWindow on one shared
 * recording workspace and drives it to its step. Every callback passed to the window is an empty
 * lambda, so the states are only displayed.
 */
#include "RecordingWorkspace.h"
#include "SnapshotRegistry.h"
#include "UpdateKit/windows/StandardUserDriver.h"
#include "UpdateKit/windows/UpdateWindow.h"

namespace {

using UpdateKit::AppcastItem;
using UpdateKit::UpdateWindow;

RecordingWorkspace& workspace() {
    // A function-local static, made on first use rather than during static initialisation, and
    // shared by every window.
    static RecordingWorkspace recording;
    return recording;
}

AppcastItem release(bool informationOnly) {
    // informationOnly is passed through unchanged. The notes and the info link are fixed, so every
    // found-update state shows the same text.
    AppcastItem item{QStringLiteral("412"), QStringLiteral("2.4"), informationOnly};
    item.releaseNotesHTML = QStringLiteral(
        "<h3>What's new in 2.4</h3><ul><li>Pinned cities keep their order after a restart.</li>"
        "<li>The list window follows the desktop's dark appearance.</li>"
        "<li>Faster start with thousands of cities.</li></ul>");
    item.infoURL = QUrl(QStringLiteral("https://example.org/quorvel/2.4"));
    return item;
}

// The update window at one of its steps, as the standard driver shows it.
template <typename Step> std::function<QWidget*()> updateWindow(Step step) {
    // The factory keeps a copy of the step, so each call builds and drives a fresh window.
    return [step] {
        auto* window = new UpdateWindow(QStringLiteral("Quorvel"), workspace());
        step(*window);
        return window;
    };
}

const bool registered =
    registerSnapshot(QStringLiteral("update-checking"),
                     updateWindow([](UpdateWindow& window) { window.showChecking([] {}); })) &&
    registerSnapshot(QStringLiteral("update-found"), updateWindow([](UpdateWindow& window) {
                         window.showUpdateFound(release(false), [](auto) {});
                     })) &&
    registerSnapshot(QStringLiteral("update-information-only"),
                     updateWindow([](UpdateWindow& window) {
                         window.showUpdateFound(release(true), [](auto) {});
                     })) &&
    // Feed texts with markup stay text; notes given only as a page get a link.
    registerSnapshot(
        QStringLiteral("update-found-notes-link"), updateWindow([](UpdateWindow& window) {
            AppcastItem item{QStringLiteral("412"),
                             QStringLiteral("2.4 <b>beta</b> <img src=\"/dev/zero\">"), false};
            item.releaseNotesURL = QUrl(QStringLiteral("https://example.org/notes"));
            window.showUpdateFound(item, [](auto) {});
        })) &&
    registerSnapshot(QStringLiteral("update-downloading"), updateWindow([](UpdateWindow& window) {
                         window.showDownloading([] {});
                         // 7'340'032 of 20'971'520 is 7 MiB of 20 MiB, which is 35 percent.
                         window.setProgress(7'340'032, 20'971'520);
                     })) &&
    registerSnapshot(
        QStringLiteral("update-ready"), updateWindow([](UpdateWindow& window) {
            // The button title is the standard driver's install-and-relaunch name, so this state
            // matches what that driver shows.
            window.showReady(
                QLatin1String(UpdateKit::StandardUserDriver::installAndRelaunchButtonName),
                [](auto) {});
        }));

} // namespace
