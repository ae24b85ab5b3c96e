/*
 * Counts moving time only: sync opens a span or banks a finished one, and motionSeconds adds the
 * open span to the banked total.
 */
#include "support/theme/DriftClock.h"

#include <algorithm>

void DriftClock::sync(bool moving, TimePoint now) {
    if (moving && !m_started) {
        m_started = now;
    } else if (!moving && m_started) {
        m_elapsed += secondsBetween(*m_started, now);
        m_started.reset();
    }
}

double DriftClock::motionSeconds(TimePoint now) const {
    return m_elapsed + (m_started ? secondsBetween(*m_started, now) : 0.0);
}

double DriftClock::secondsBetween(TimePoint from, TimePoint to) {
    // Clamped, so a reversed pair of times adds nothing.
    return std::max(0.0, std::chrono::duration<double>(to - from).count());
}
