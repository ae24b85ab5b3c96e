#include "StatusStripWindow.h"

#include "DisplayPlatform.h"
#include "X11DockWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {
constexpr int padding = 6;
const QColor darkBackground(0x2b, 0x2b, 0x2b);
const QColor lightBackground(0xf4, 0xf4, 0xf4);

// Qt's X11 platform reads a window's type from this property whenever it applies the window's
// flags; the value is its type for docks.
const char* const x11WindowTypeProperty = "_q_xcb_wm_window_type";
constexpr int x11DockType = 0x4;

// Panels are docks: window managers leave a dock where it asks to be, keep it above other windows
// and do not focus it (as a utility window the strip was pushed off the top edge by xfwm4 each
// time its width changed). The flags are applied again so that Qt reads the type;
// the flag changed for it is one whose change does not make Qt recreate the window, which would
// lose its role.
void makeDock(QWindow& window) {
    window.setProperty(x11WindowTypeProperty, x11DockType);
    window.setFlags(window.flags() ^ Qt::WindowDoesNotAcceptFocus);
    window.setFlags(window.flags() ^ Qt::WindowDoesNotAcceptFocus);
}
} // namespace

StatusStripWindow::StatusStripWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("status-strip"));
    // Lets desktop tools tell the strip from the app's other windows.
    setWindowRole(QStringLiteral("status-strip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // XWayland compositors manage X11 windows their own way (sway centres and focuses them); one
    // the window manager leaves alone keeps its place, stays above and never takes the focus. But
    // where the compositor does not say which area its panels leave free, a strip placed by the
    // app may lie under one (weston's, waybar): there the compositor places it.
    if (DisplayPlatform::isXWayland()) {
        m_placedByCompositor = !X11DockWindow::workAreaKnown();
        setWindowFlag(Qt::X11BypassWindowManagerHint, !m_placedByCompositor);
    }
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused != windowHandle()) {
            m_focusBefore = focused;
        }
    });
    // A panel that comes or goes changes the available area: move out from under it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        connect(screen, &QScreen::availableGeometryChanged, this, &StatusStripWindow::place);
    }
}

void StatusStripWindow::setImage(const QImage& image, bool dark) {
    m_image = image;
    m_dark = dark;
    const QSizeF logical = image.deviceIndependentSize();
    setFixedSize(qCeil(logical.width()) + 2 * padding, qCeil(logical.height()) + padding);
    place();
    update();
}

QPoint StatusStripWindow::placement(const QRect& available, QSize size) {
    return {std::max(available.left(), available.right() + 1 - size.width()), available.top()};
}

void StatusStripWindow::place() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || m_placedByCompositor) {
        return;
    }
    QRect available = screen->availableGeometry();
    if (m_reservedBottom && available.top() == *m_reservedBottom) {
        available.setTop(y());
    }
    move(placement(available, size()));
}

// Reserved from the top of the root window, which only a screen at the top of the desktop
// touches; the window manager works in device pixels.
void StatusStripWindow::reserve() {
    QWindow* window = windowHandle();
    const QScreen* screen = this->screen();
    if (!window || !screen || !isVisible() || !window->property(x11WindowTypeProperty).isValid() ||
        screen->geometry().top() != screen->virtualGeometry().top()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    X11DockWindow::reserveTop(
        *window, QRect((QPointF(pos()) * ratio).toPoint(), (QSizeF(size()) * ratio).toSize()));
    m_reservedBottom = geometry().bottom() + 1;
}

void StatusStripWindow::showEvent(QShowEvent* event) {
    // The native window exists now and is not mapped yet. Under XWayland the strip bypasses the
    // window manager instead.
    QWindow* window = windowHandle();
    if (window && !window->property(x11WindowTypeProperty).isValid() &&
        QGuiApplication::platformName() == QLatin1String("xcb") && !DisplayPlatform::isXWayland()) {
        makeDock(*window);
    }
    if (window && m_placedByCompositor) {
        X11DockWindow::refuseFocus(*window);
    }
    QWidget::showEvent(event);
    reserve();
}

void StatusStripWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    reserve();
}

void StatusStripWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reserve();
}

void StatusStripWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_dark ? darkBackground : lightBackground);
    const QSizeF logical = m_image.deviceIndependentSize();
    painter.drawImage(QPointF(padding, (height() - logical.height()) / 2), m_image);
}

void StatusStripWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const QPoint origin = event->globalPosition().toPoint() - event->position().toPoint();
        emit clicked(QRect(origin, size()));
    } else if (event->button() == Qt::RightButton) {
        emit menuRequested(event->globalPosition().toPoint());
    }
}

// Handed over, not clicked: the focus comes straight from a window of the app that has just
// closed, and no other one is open to take it. A click on the strip while another program has
// the focus comes from none of the app's windows, and opens the list as ever.
bool StatusStripWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_yieldsFocus && m_focusBefore &&
        m_focusBefore != windowHandle() && !m_focusBefore->isVisible()) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool othersOpen = std::any_of(windows.begin(), windows.end(), [this](QWidget* w) {
            return w != this && w->isVisible() && w->windowType() != Qt::Popup &&
                   w->windowType() != Qt::ToolTip;
        });
        if (!othersOpen) {
            hide();
        }
    }
    return QWidget::event(event);
}
