#pragma once

#include "CancelFlag.h"

#include <functional>
#include <memory>
#include <thread>

namespace UpdateKit {

// One function run on a thread of its own, for the blocking parts of an update (network, signature,
// unpacking); its end is handed back to the GUI thread. Made and destroyed on the GUI thread.
// Destruction raises the flag the function watches and waits for the thread to end. Once the flag
// is up a transfer stops at once, the unpacking before the next piece it writes, and a step that
// runs through in one piece (the signature check, the bundle check) does not start, so the wait is
// at most that step's, and no thread outlives its owner: none is left reading the application
// object while it goes away.
class BackgroundWork {
public:
    using Work = std::function<void(CancelFlag& cancelled)>;

    BackgroundWork() = default;
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work`, then `done` on the GUI thread unless this object is gone by then. Once per
    // object.
    void start(Work work, std::function<void()> done);
    void cancel() { m_cancelled.raise(); }

private:
    CancelFlag m_cancelled;
    // Read and written on the GUI thread only.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::thread m_thread;
};

} // namespace UpdateKit
