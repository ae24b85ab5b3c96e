/*
 * Stores the flag before locking, so pollers see it at once; the mutex serializes waker calls and
 * replacement.
 */
#include "CancelFlag.h"

namespace UpdateKit {

void CancelFlag::raise() {
    m_raised.store(true);
    const std::lock_guard lock(m_mutex);
    if (m_wake)
        m_wake();
}

void CancelFlag::setWaker(std::function<void()> wake) {
    const std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
    if (m_wake && m_raised.load())
        m_wake();
}

} // namespace UpdateKit
