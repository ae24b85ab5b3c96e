#include "BackgroundWork.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <thread>

namespace UpdateKit {

BackgroundWork::~BackgroundWork() {
    cancel();
    *m_alive = false;
}

void BackgroundWork::start(Work work, std::function<void()> done) {
    std::thread([cancelled = m_cancelled, alive = m_alive, work = std::move(work),
                 done = std::move(done)]() mutable {
        work(*cancelled);
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [alive = std::move(alive), done = std::move(done)] {
                    if (*alive)
                        done();
                },
                Qt::QueuedConnection);
    }).detach();
}

} // namespace UpdateKit
