/*
 * Draws a partial ring that a timer turns while the widget is shown: each tick moves the arc's
 * start angle and repaints, and hiding stops the timer, so the angle only advances while the
 * indicator is visible.
 */
#include "BusyIndicator.h"

#include <QPainter>

namespace {
constexpr int frameMs = 50;
constexpr int stepDegrees = 30;
constexpr int arcDegrees = 270;
} // namespace

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    m_timer.setInterval(frameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn, so the arc comes back to its start every
        // 600 ms.
        m_angle = (m_angle + stepDegrees) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise.
    painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, arcDegrees * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}
