#pragma once

#include "support/theme/DriftClock.h"
#include "support/theme/PetalFall.h"

#include <QObject>
#include <QTimer>
#include <functional>

class AccessibilitySettings;
class QWidget;

// Animates the petal over a host widget: frames at most 15 times a second while the petal
// moves, no timer at all otherwise. It moves while the host is shown, its window is active, the
// application is active and reduce motion is off; motion time is banked meanwhile.
class PetalDrift : public QObject {
    Q_OBJECT
public:
    using Now = std::function<DriftClock::TimePoint()>;

    PetalDrift(QWidget& host, const AccessibilitySettings& accessibility, Now now = {});

    bool isMoving() const { return m_moving; }
    bool isTimerActive() const { return m_timer.isActive(); }
    double motionSeconds() const { return m_clock.motionSeconds(m_now()); }
    // The petal of the latest frame, or none while it is not moving or between falls.
    const std::optional<PetalPlacement>& placement() const { return m_placement; }

    static constexpr int frameIntervalMs = 67; // 15 frames a second at most

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool computeMoving() const;
    void sync();
    void frame();

    QWidget& m_host;
    const AccessibilitySettings& m_accessibility;
    Now m_now;
    DriftClock m_clock;
    QTimer m_timer;
    bool m_visible = false;
    bool m_moving = false;
    std::optional<PetalPlacement> m_placement;
    QRect m_paintedBounds;
};
