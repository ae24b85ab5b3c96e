#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace UpdateKit {

// One function run on a thread of its own, for the blocking parts of an update (network, signature,
// unpacking); its end is handed back to the GUI thread. Made and destroyed on the GUI thread.
// Destruction does not wait: it raises the flag the function watches and drops the hand-over, so a
// cancelled download never blocks the interface. The function must therefore own everything it
// touches (capture by value or shared pointer).
class BackgroundWork {
public:
    using Work = std::function<void(const std::atomic<bool>& cancelled)>;

    BackgroundWork() = default;
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work`, then `done` on the GUI thread unless this object is gone by then.
    void start(Work work, std::function<void()> done);
    void cancel() { m_cancelled->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    // Read and written on the GUI thread only.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace UpdateKit
