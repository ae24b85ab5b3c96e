/*
 * Builds the fixed-size image button from a symbol name. The image is tinted with the palette's
 * window-text colour, and tinted again whenever the palette changes.
 */
#include "InlineEditButton.h"

#include "support/theme/SymbolIcon.h"

#include <QEvent>

InlineEditButton::InlineEditButton(const QString& symbol, const QString& title, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol) {
    setObjectName(identifier);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTip(title);
    setAccessibleName(title);
    setFixedSize(28, 32);
    setIconSize(QSize(14, 14));
    applyImage();
}

void InlineEditButton::changeEvent(QEvent* event) {
    // The image is a copy tinted with one colour, so a new palette needs a newly made image.
    if (event->type() == QEvent::PaletteChange)
        applyImage();
    QToolButton::changeEvent(event);
}

void InlineEditButton::applyImage() {
    setIcon(SymbolIcon::exists(m_symbol)
                ? SymbolIcon::icon(m_symbol, palette().color(QPalette::WindowText))
                : QIcon());
}
