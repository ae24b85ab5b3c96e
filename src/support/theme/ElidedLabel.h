#pragma once

#include <QLabel>
#include <QStringList>

// A plain text on at most `maximumLines` lines that ends in "…" when it does not fit its width,
// instead of being cut mid-glyph or widening its layout. Lines break between words (inside a
// word only when the word alone is too wide); the last line takes the rest and is shortened.
// text() and the accessible text stay whole.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr, int maximumLines = 1);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The text as drawn at the current width, its lines joined by line feeds.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList shownLines(int width) const;
    int heightOfLines(qsizetype lines) const;

    int m_maximumLines;
};
