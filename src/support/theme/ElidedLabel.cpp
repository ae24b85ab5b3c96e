/*
 * Lays out and paints a label's text on up to m_maximumLines lines. shownLines is the one layout
 * routine: heightForWidth, shownText and paintEvent all call it with a width, so what is measured
 * is what is drawn. Wrapped lines come from QTextLayout until one line remains, and the rest of
 * the text is elided into that last line.
 */
#include "support/theme/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, int maximumLines)
    : QLabel(text, parent), m_maximumLines(std::max(1, maximumLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Several lines take the height their width calls for (hasHeightForWidth() says so: QLabel
    // resets the policy's own flag whenever its text changes); one line keeps its height.
    setSizePolicy(QSizePolicy::Preferred,
                  m_maximumLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // The minimum width is one ellipsis plus the margins, so a layout may squeeze the label down
    // to "…".
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::hasHeightForWidth() const {
    return m_maximumLines > 1;
}

int ElidedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return heightOfLines(shownLines(width - margins.left() - margins.right()).size()) +
           margins.top() + margins.bottom();
}

int ElidedLabel::heightOfLines(qsizetype lines) const {
    const QFontMetrics metrics = fontMetrics();
    // One font height plus a line spacing for each further line; zero lines still give one font
    // height.
    return metrics.height() + int(std::max<qsizetype>(lines - 1, 0)) * metrics.lineSpacing();
}

QStringList ElidedLabel::shownLines(int width) const {
    const QString whole = text();
    QStringList lines;
    qsizetype rest = 0;
    if (m_maximumLines > 1) {
        QTextLayout layout(whole, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Stops one line short of the maximum, keeping the last line for the elided rest: with a
        // maximum of 3 the layout supplies at most two lines, and fewer once the text runs out.
        while (lines.size() < m_maximumLines - 1 && rest < whole.size()) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // Trimmed so the space at a word break neither shifts nor widens a line.
            lines.append(whole.mid(line.textStart(), line.textLength()).trimmed());
            rest = line.textStart() + line.textLength();
        }
        layout.endLayout();
    }
    // Nothing is appended when the wrapped lines took the whole text; an empty text or a one-line
    // label still gets one line here.
    if (rest < whole.size() || lines.isEmpty())
        lines.append(fontMetrics().elidedText(whole.mid(rest), Qt::ElideRight, width));
    return lines;
}

QString ElidedLabel::shownText() const {
    return shownLines(contentsRect().width()).join(QLatin1Char('\n'));
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
    const QRect room = contentsRect();
    const QStringList lines = shownLines(room.width());
    // The lines stand together, placed in the room as the vertical alignment says.
    const int spare = room.height() - heightOfLines(lines.size());
    int top = room.top();
    if (aligned & Qt::AlignVCenter)
        top += spare / 2;
    else if (aligned & Qt::AlignBottom)
        top += spare;
    // Only the horizontal part reaches drawItemText; each line's rect is one font height tall and
    // aligned to its top, as the vertical placement is done above.
    const int horizontal = int(aligned & Qt::AlignHorizontal_Mask);
    for (const QString& line : lines) {
        style()->drawItemText(
            &painter, QRect(room.left(), top, room.width(), fontMetrics().height()),
            horizontal | Qt::AlignTop, palette(), isEnabled(), line, foregroundRole());
        top += fontMetrics().lineSpacing();
    }
}
