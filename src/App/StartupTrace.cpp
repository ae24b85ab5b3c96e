/*
 * Prints named start-up events, each with a monotonic timestamp, on standard output only while
 * QUORVEL_TRACE_STARTUP is exactly "1".
 */
#include "StartupTrace.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <ctime>

namespace StartupTrace {

namespace {
void trace(const char* event) {
    if (qgetenv("QUORVEL_TRACE_STARTUP") != "1") {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds are zero-padded to nine digits, so 3 s and 5 ns prints as 3.000000005 seconds.
    std::printf("%s %lld.%09ld\n", event, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
}
} // namespace

void statusItemShown() {
    trace("status-item-shown");
}

void settingsShown() {
    trace("settings-shown");
}

} // namespace StartupTrace
