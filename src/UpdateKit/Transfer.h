#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace UpdateKit {

// One HTTP(S) GET, as the backend runs it with libcurl (UpdateBackend::transfer) to its end on the
// calling thread (a worker thread: it blocks). It follows redirects to HTTPS only, refuses a body
// longer than `maximumBytes` (also when the server announces it) and, with `exactBytes`, a body of
// any other length; it gives up when no byte arrives for `stallTimeout` and when the whole transfer
// takes longer than `deadline`, so a server that sends a byte now and then cannot keep it busy; it
// stops at once when `cancelled` is raised, also in the middle of a name lookup that never ends
// (the lookup's own thread is left to end alone).
struct Transfer {
    QUrl url;
    std::int64_t maximumBytes = 0;
    std::optional<std::int64_t> exactBytes;
    std::chrono::seconds stallTimeout{30};
    std::optional<std::chrono::milliseconds> deadline;

    // Takes each received block; false stops the transfer with a write error.
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    // Bytes received so far and the expected total (0 while unknown).
    using Progress = std::function<void(std::int64_t received, std::int64_t total)>;

    struct Outcome {
        std::optional<QString> error;
        bool cancelled = false;
        // The body was longer than `maximumBytes` (the error says so too).
        bool tooLarge = false;
        bool succeeded() const { return !error && !cancelled; }
    };
};

} // namespace UpdateKit
