#pragma once

#include <QFrame>

// The rounded box that holds a settings section's rows, on the canvas colour with a thin line
// around it. It paints itself from its palette instead of taking a style sheet, so the rows in it
// keep the window's light or dark palette.
class SectionBox : public QFrame {
    Q_OBJECT
public:
    explicit SectionBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
