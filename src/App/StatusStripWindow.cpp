#include "StatusStripWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
constexpr int padding = 6;
}

StatusStripWindow::StatusStripWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("status-strip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void StatusStripWindow::setImage(const QImage& image) {
    m_image = image;
    const QSizeF logical = image.deviceIndependentSize();
    setFixedSize(qCeil(logical.width()) + 2 * padding, qCeil(logical.height()) + padding);
    placeAtTopRight();
    update();
}

void StatusStripWindow::placeAtTopRight() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.right() + 1 - width(), available.top());
    }
}

void StatusStripWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QSizeF logical = m_image.deviceIndependentSize();
    painter.drawImage(QPointF(padding, (height() - logical.height()) / 2), m_image);
}

void StatusStripWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}
