#pragma once

namespace StartupTrace {
// With QUORVEL_TRACE_STARTUP=1, each writes one line on standard output with the monotonic clock
// in seconds, so start-up and the answer to a later launch can be measured from outside.
// When the status item is shown: "status-item-shown <seconds>".
void statusItemShown();
// Each time the settings window is shown or brought forward: "settings-shown <seconds>".
void settingsShown();
} // namespace StartupTrace
