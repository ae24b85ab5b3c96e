#pragma once

#include <QLabel>

// A one-line plain text that ends in "…" when it does not fit its width, instead of being cut
// mid-glyph or widening its layout. text() and the accessible text stay whole.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
