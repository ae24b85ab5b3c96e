#pragma once

#include <QWidget>

// The app's mark: the globe in the accent colour on a faint accent tile, 44 × 44. Decoration
// only, so assistive technologies skip it.
class WorldMark : public QWidget {
    Q_OBJECT
public:
    explicit WorldMark(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 44;

protected:
    void paintEvent(QPaintEvent* event) override;
};
