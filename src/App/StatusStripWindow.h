#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <optional>

// A small frameless strip at the top-right of the primary screen's available area (never under a
// panel) that shows the label image, for desktops without any panel tray. On X11 it is a dock that
// reserves its place, so maximised windows stay clear of it. Where the free area is unknown
// (XWayland compositors publish none) the compositor places it instead, so that no panel covers
// it.
class StatusStripWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatusStripWindow(QWidget* parent = nullptr);

    // The image is drawn for the desktop's scheme; the strip's background follows it.
    void setImage(const QImage& image, bool dark);

    // Where the compositor decides which window gets the keyboard focus (native Wayland), it may
    // hand the strip the focus the app's last other window leaves: the strip then goes (and with
    // it the focus) rather than keep keys from the window the user returns to.
    void setYieldsFocus(bool yields) { m_yieldsFocus = yields; }

    // The top-right corner of `available`; a strip wider than the area starts at its left edge.
    static QPoint placement(const QRect& available, QSize size);

signals:
    // `anchor` is where the strip is on screen, as the click reports it: the window manager may
    // have moved the strip without Qt's idea of its position following (openbox, when it frames
    // the strip).
    void clicked(const QRect& anchor);
    void menuRequested(const QPoint& position);

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();
    void reserve();

    QImage m_image;
    bool m_dark = false;
    bool m_placedByCompositor = false;
    bool m_yieldsFocus = false;
    // The app's window that had the focus before the strip (none when another program had it).
    QPointer<QWindow> m_focusBefore;
    // The lower edge of the place the strip has reserved at the top (X11 docks only); the
    // available area then ends there, and the strip must not move away from its own reservation.
    std::optional<int> m_reservedBottom;
};
