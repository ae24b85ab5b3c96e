/*
 * Draws the "Add city" button by hand: a rounded rectangle in the action tint, with a plus symbol
 * and the label centred together. A focus ring appears inside the edge when focus came from the
 * keyboard. The fill follows the pressed and hover state through fillColor(), and a click runs the
 * stored action, if there is one.
 */
#include "support/theme/AddZoneButton.h"

#include "support/theme/AppStyle.h"
#include "support/theme/ControlPainter.h"
#include "support/theme/SymbolIcon.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace {
constexpr int buttonHeight = 28;
constexpr int horizontalPadding = 12;
constexpr int symbolSize = 13;
constexpr int symbolSpacing = 6;
constexpr qreal cornerRadius = 7;
constexpr double disabledOpacity = 0.45;

QColor fillColor(const AddZoneButton& button, ColorAppearance appearance) {
    const QColor tint = MakerPalette::action.resolved(appearance);
    // Pressed wins over hover and gives the tint with its value divided by 1.18; hover on an
    // enabled button multiplies the value by 1.08.
    if (button.isDown()) {
        return tint.darker(118);
    }
    if (button.underMouse() && button.isEnabled()) {
        return tint.lighter(108);
    }
    return tint;
}
} // namespace

AddZoneButton::AddZoneButton(std::function<void()> action, QWidget* parent)
    : QPushButton(tr("Add city"), parent), m_action(std::move(action)) {
    // Needed so that the mouse entering or leaving repaints the hover fill.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action) {
            m_action();
        }
    });
}

// Padding, symbol, gap and label side by side: a 50-pixel label gives 12·2 + 13 + 6 + 50 = 93 wide
// by 28 high.
QSize AddZoneButton::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {horizontalPadding * 2 + symbolSize + symbolSpacing + textWidth, buttonHeight};
}

void AddZoneButton::paintEvent(QPaintEvent*) {
    const ColorAppearance appearance = colorAppearanceOf(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the edge, fill, symbol and label all fade together.
    if (!isEnabled()) {
        painter.setOpacity(disabledOpacity);
    }
    // Inset by 1.5 so the 1-pixel edge falls on pixel centres and stays inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(AppStyle::actionEdge.resolved(appearance), 1));
    painter.setBrush(fillColor(*this, appearance));
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);

    const QColor ink = MakerPalette::actionInk.resolved(appearance);
    QStyleOptionButton option;
    initStyleOption(&option);
    // testFlags needs both flags, so a mouse click that focuses the button shows no ring.
    if (option.state.testFlags(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange)) {
        // In the title's colour inside the edge: around the button the accent would only
        // repeat the fill.
        ControlPainter::focusRing(painter, frame.adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius - 2,
                                  ink);
    }

    // The symbol and label are centred as one block: a 120-wide button with a 50-pixel label has
    // content 69 wide, starting at 25.
    const int contentWidth = symbolSize + symbolSpacing + fontMetrics().horizontalAdvance(text());
    const int left = (width() - contentWidth) / 2;
    const QRect symbolRect(left, (height() - symbolSize) / 2, symbolSize, symbolSize);
    painter.drawPixmap(symbolRect,
                       SymbolIcon::pixmap(QStringLiteral("plus"), symbolSize, ink,
                                          devicePixelRatioF(), SymbolIcon::Weight::medium));
    painter.setPen(ink);
    // Begins one pixel past the symbol's last column plus the gap. The text is left-aligned, so
    // the label sits right after the symbol.
    const QRect textRect(symbolRect.right() + 1 + symbolSpacing, 0,
                         width() - symbolRect.right() - symbolSpacing, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}
