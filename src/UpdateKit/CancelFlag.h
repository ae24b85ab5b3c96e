#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace UpdateKit {

// Asks a blocking step on a worker thread to stop. Raised once, from any thread; the step checks
// it between small pieces of work. A step that sleeps in a wait of its own (a transfer waiting for
// the network) sets a waker, which raise() calls so that the wait ends at once instead of at its
// next timeout.
class CancelFlag {
public:
    bool raised() const { return m_raised.load(); }
    void raise();
    // `wake` is called on every raise() from now on, and at once when the flag is already up;
    // nullptr removes it. The waker must be removed before what it wakes is destroyed.
    void setWaker(std::function<void()> wake);

private:
    std::atomic<bool> m_raised{false};
    std::mutex m_mutex;
    std::function<void()> m_wake;
};

} // namespace UpdateKit
