#include "BackgroundWork.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace UpdateKit {

BackgroundWork::~BackgroundWork() {
    cancel();
    *m_alive = false;
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWork::start(Work work, std::function<void()> done) {
    // The thread is joined before this object goes, so it may use the flag; the hand-over may
    // run later and checks `alive` first.
    m_thread = std::thread(
        [this, alive = m_alive, work = std::move(work), done = std::move(done)]() mutable {
            work(m_cancelled);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive = std::move(alive), done = std::move(done)] {
                    if (*alive)
                        done();
                },
                Qt::QueuedConnection);
        });
}

} // namespace UpdateKit
