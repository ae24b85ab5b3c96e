#include "MenuBarImageFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {
// Sizes in logical pixels: the menu bar is 18 pixels high and its text keeps the proportions it
// has where a point is one logical pixel.
constexpr int kTextPixelSize = 13;
constexpr int kDotPixelSize = 8;

bool hasTabularDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zeroWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zeroWidth))
            return false;
    }
    return true;
}

QFont pixelSized(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

// The desktop's general font when its digits share one width (most do by default), so the
// text does not jiggle as the time changes; otherwise the fixed-pitch system font.
QFont stableDigitFont() {
    const QFont general = pixelSized(QGuiApplication::font(), kTextPixelSize);
    if (hasTabularDigits(general))
        return general;
    return pixelSized(QFontDatabase::systemFont(QFontDatabase::FixedFont), kTextPixelSize);
}
} // namespace

const MenuBarImageFonts& MenuBarImageFonts::shared() {
    // Never destroyed: fonts must not outlive the application object at exit.
    static const auto* fonts = new MenuBarImageFonts();
    return *fonts;
}

MenuBarImageFonts::MenuBarImageFonts()
    : m_text(stableDigitFont()), m_textMetrics(m_text),
      m_dot(pixelSized(QGuiApplication::font(), kDotPixelSize)), m_dotMetrics(m_dot) {}
