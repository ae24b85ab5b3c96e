/*
 * Paints one search result as a clickable button: a padded row with the title over the subtitle,
 * both elided to fit, and at the right either a checkmark for a city already added or a plus with
 * the city's current time. paintTrailing draws the right-hand items first and narrows the text
 * area, so the texts always end before them. setAlreadyAdded disables the row and changes its
 * accessible name. setTime repaints only when the text changes.
 */
#include "CityResultRow.h"

#include "support/theme/AppStyle.h"
#include "support/theme/ControlPainter.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/SymbolIcon.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int verticalPadding = 5;
constexpr int horizontalPadding = 8;
constexpr int lineSpacing = 4;
constexpr int itemSpacing = 12;
constexpr int symbolSize = 16;
constexpr int timeSymbolSpacing = 8;
constexpr qreal cornerRadius = 6;

// Built on a default QFont with a pixel size, so the row's metrics do not follow the widget's own
// font; the monospace family and style hint give the time's digits equal widths.
QFont sizedFont(int pixelSize, QFont::Weight weight = QFont::Normal, bool monospaced = false) {
    QFont font;
    if (monospaced) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
    }
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont titleFont() {
    return sizedFont(13, QFont::Medium);
}
QFont subtitleFont() {
    return sizedFont(11);
}
QFont timeFont() {
    return sizedFont(12, QFont::Normal, true);
}
} // namespace

CityResultRow::CityResultRow(ZoneSearchResult result, QWidget* parent)
    : QAbstractButton(parent), m_result(std::move(result)) {
    setObjectName(QStringLiteral("city-result"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(m_result.title);
    setAccessibleName(QStringLiteral("Add ") + m_result.title);
}

// A disabled row takes no clicks and loses its hover fill in paintEvent, so a saved city cannot be
// added again from this row.
void CityResultRow::setAlreadyAdded(bool added) {
    m_alreadyAdded = added;
    setEnabled(!added);
    setAccessibleName(added ? m_result.title + QStringLiteral(", already added")
                            : QStringLiteral("Add ") + m_result.title);
    update();
}

void CityResultRow::setTime(const std::optional<QString>& time) {
    if (m_time == time)
        return;
    m_time = time;
    update();
}

// Two text lines, the gap between them and the padding above and below; the width of 200 is only a
// starting point, since the row expands sideways.
QSize CityResultRow::sizeHint() const {
    const int height = QFontMetrics(titleFont()).height() + lineSpacing +
                       QFontMetrics(subtitleFont()).height() + 2 * verticalPadding;
    return {200, height};
}

void CityResultRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill shows only on an enabled row, and a pressed row gets twice the hover's opacity.
    if (isEnabled() && (underMouse() || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppStyle::accent.withOpacity(isDown() ? 0.16 : 0.08).resolved(*this));
        painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
    }
    // A ring, not the hover's faint fill: the focus must show where the pointer is too.
    if (hasFocus())
        ControlPainter::focusRing(painter, rect(), cornerRadius,
                                  palette().color(QPalette::Active, QPalette::Highlight));
    QRect area =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // Drawn before the texts so that `area` is already narrowed when they are elided to its width.
    paintTrailing(painter, area);

    const QFontMetrics titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(area.left(), area.top(), area.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_result.title, Qt::ElideRight, area.width()));
    const QFontMetrics subtitleMetrics(subtitleFont());
    painter.setFont(subtitleFont());
    painter.setPen(MakerPalette::muted.resolved(*this));
    painter.drawText(QRect(area.left(), area.top() + titleMetrics.height() + lineSpacing,
                           area.width(), subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_result.subtitle, Qt::ElideRight, area.width()));
}

void CityResultRow::keyPressEvent(QKeyEvent* event) {
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return and Enter click only without modifiers; an auto-repeat is swallowed rather than
    // passed on, so holding the key adds the city once.
    if (returnKey && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Draws the checkmark, or the time and the plus, at the right of `area` and narrows `area` to
// what is left for the texts.
void CityResultRow::paintTrailing(QPainter& painter, QRect& area) {
    const auto drawSymbol = [&](const QString& name, const QColor& tint) {
        // Right-aligned inside `area` and centred vertically; afterwards `area` ends itemSpacing
        // to the left of the symbol.
        const QRect place(area.right() + 1 - symbolSize, area.center().y() - symbolSize / 2,
                          symbolSize, symbolSize);
        painter.drawPixmap(place, SymbolIcon::pixmap(name, symbolSize, tint, devicePixelRatioF()));
        area.setRight(place.left() - itemSpacing);
    };
    if (m_alreadyAdded) {
        QColor secondary = palette().color(QPalette::WindowText);
        secondary.setAlphaF(0.55f);
        drawSymbol(QStringLiteral("checkmark"), secondary);
        return;
    }
    // A row that is not added and has no time shows nothing at the right, and the texts keep the
    // full width.
    if (!m_time)
        return;
    drawSymbol(QStringLiteral("plus.circle"), AppStyle::accent.resolved(*this));
    // Gives back part of the gap drawSymbol left: with 12 and 8, the time ends 8 pixels left of
    // the plus instead of 12.
    area.setRight(area.right() + itemSpacing - timeSymbolSpacing);
    const QFontMetrics metrics(timeFont());
    const int width = metrics.horizontalAdvance(*m_time);
    painter.setFont(timeFont());
    painter.setPen(MakerPalette::muted.resolved(*this));
    painter.drawText(QRect(area.right() + 1 - width, area.top(), width, area.height()),
                     Qt::AlignRight | Qt::AlignVCenter, *m_time);
    area.setRight(area.right() - width - itemSpacing);
}
