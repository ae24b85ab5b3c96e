#pragma once

namespace StartupTrace {
// With QUORVEL_TRACE_STARTUP=1, writes one line on standard output with the monotonic clock in
// seconds when the status item is shown, so start-up can be measured from outside.
void statusItemShown();
} // namespace StartupTrace
