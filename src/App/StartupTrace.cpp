#include "StartupTrace.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <ctime>

namespace StartupTrace {

void statusItemShown() {
    if (qgetenv("QUORVEL_TRACE_STARTUP") != "1") {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("status-item-shown %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
}

} // namespace StartupTrace
