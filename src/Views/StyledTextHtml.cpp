/*
 * Turns styled runs into one HTML span for a rich-text label: each run becomes escaped text,
 * wrapped in its own inline style only when it sets a colour, opacity, point size or weight.
 */
#include "StyledTextHtml.h"

#include <QStringList>

namespace StyledTextHtml {

namespace {

QString cssColor(QColor color) {
    // Alpha is written as a rounded percentage, so an alpha of 0.5 comes out as 50%.
    return QStringLiteral("rgba(%1,%2,%3,%4%)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(color.alphaF() * 100));
}

QString styleOf(const StyledRun& run, const QColor& textColor) {
    QStringList style;
    if (run.color || run.opacity) {
        QColor color = run.color.value_or(textColor);
        // Opacity multiplies the colour's own alpha: a text colour at alpha 0.8 with opacity 0.5
        // gives 0.4, written as 40%.
        color.setAlphaF(color.alphaF() * run.opacity.value_or(1.0));
        style << QStringLiteral("color:%1").arg(cssColor(color));
    }
    if (run.pointSize)
        style << QStringLiteral("font-size:%1pt").arg(*run.pointSize);
    if (run.fontWeight)
        style << QStringLiteral("font-weight:%1").arg(*run.fontWeight);
    return style.join(QLatin1Char(';'));
}

} // namespace

QString fromRuns(const StyledText& text, const QColor& textColor) {
    QString html = QStringLiteral("<span style=\"white-space:pre\">");
    for (const StyledRun& run : text) {
        const QString style = styleOf(run, textColor);
        const QString escaped = run.text.toHtmlEscaped();
        // A run with no style is added as bare escaped text, with no span of its own.
        html += style.isEmpty()
                    ? escaped
                    : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
    }
    return html + QStringLiteral("</span>");
}

} // namespace StyledTextHtml
