#pragma once

#include <QFont>
#include <QFontMetricsF>

// The fonts of the menu-bar image, made once: looking fonts up on every clock tick costs more
// than the drawing itself.
class MenuBarImageFonts {
public:
    static const MenuBarImageFonts& shared();

    const QFont& text() const { return m_text; }
    const QFontMetricsF& textMetrics() const { return m_textMetrics; }
    const QFont& dot() const { return m_dot; }
    const QFontMetricsF& dotMetrics() const { return m_dotMetrics; }

private:
    MenuBarImageFonts();

    QFont m_text;
    QFontMetricsF m_textMetrics;
    QFont m_dot;
    QFontMetricsF m_dotMetrics;
};
