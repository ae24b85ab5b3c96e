/*
 * Drives the falling petal on a host widget. The petal moves only while the host is visible, its
 * window and the application are active and reduce motion is off; sync recomputes this on each
 * relevant event, keeps the DriftClock in step and starts or stops the frame timer. frame places
 * the petal from the clock's motion seconds and repaints only the union of its old and new bounds.
 */
#include "support/theme/PetalDrift.h"

#include "support/theme/AccessibilitySettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

PetalDrift::PetalDrift(QWidget& host, const AccessibilitySettings& accessibility, Now now)
    : m_host(host), m_accessibility(accessibility),
      m_now(now ? std::move(now) : Now(&DriftClock::TimePoint::clock::now)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PetalDrift::frame);
    connect(&accessibility, &AccessibilitySettings::changed, this, &PetalDrift::sync);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &PetalDrift::sync);
    m_host.installEventFilter(this);
    // The host may already be shown when the drift is built, so visibility is read once here; Show
    // and Hide events keep it current after that.
    m_visible = m_host.isVisible();
    sync();
}

bool PetalDrift::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_host) {
        switch (event->type()) {
        case QEvent::Show:
            m_visible = true;
            sync();
            break;
        case QEvent::Hide:
            m_visible = false;
            sync();
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
            sync();
            break;
        case QEvent::Resize:
            // A resize refreshes the placement, which depends on the host's size.
            frame();
            break;
        default:
            break;
        }
    }
    // Events pass on; the host still receives every one.
    return QObject::eventFilter(watched, event);
}

bool PetalDrift::computeMoving() const {
    return m_visible && m_host.isActiveWindow() && !m_accessibility.reduceMotion() &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void PetalDrift::sync() {
    const bool moving = computeMoving();
    m_clock.sync(moving, m_now());
    if (moving == m_moving) {
        return;
    }
    m_moving = moving;
    if (moving) {
        m_timer.start();
    } else {
        m_timer.stop();
    }
    // Placing the petal right after a change draws it when motion starts and clears it when motion
    // stops.
    frame();
}

void PetalDrift::frame() {
    m_placement = m_moving ? PetalFall::placement(motionSeconds(), m_host.size()) : std::nullopt;
    const QRect bounds = m_placement ? PetalFall::bounds(*m_placement) : QRect();
    // Uniting with the last painted bounds erases the old petal while the new one is drawn; once
    // stopped, the new bounds are empty and only the old area is repainted.
    const QRect dirty = m_paintedBounds.united(bounds);
    m_paintedBounds = bounds;
    if (!dirty.isEmpty()) {
        m_host.update(dirty);
    }
}
