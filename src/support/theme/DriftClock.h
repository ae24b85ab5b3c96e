#pragma once

#include <chrono>
#include <optional>

// Motion time of the drifting petal: it runs only while the petal moves and banks what has run
// when it stops, so a fall resumes where it paused.
class DriftClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Starts the clock when `moving` and stopped; banks and stops it when not `moving` and
    // running; otherwise changes nothing.
    void sync(bool moving, TimePoint now);

    double motionSeconds(TimePoint now) const;
    double bankedSeconds() const { return m_elapsed; }
    bool isRunning() const { return m_started.has_value(); }

private:
    static double secondsBetween(TimePoint from, TimePoint to);

    double m_elapsed = 0;
    std::optional<TimePoint> m_started;
};
