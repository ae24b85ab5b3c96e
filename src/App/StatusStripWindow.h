#pragma once

#include <QImage>
#include <QWidget>

// A small frameless strip at the top-right of the primary screen that shows the label image, for
// desktops without any panel tray.
class StatusStripWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatusStripWindow(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void placeAtTopRight();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};
