#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class ZoneStore;
class Clock;

// One run of the styled menu-bar text. Plain runs carry no attributes and take the surrounding
// view's font and colour.
struct StyledRun {
    enum class Role { plain, verticalSeparator, localDot };
    QString text;
    Role role = Role::plain;
    // Attributes of the styled roles: the vertical separator is the primary colour at opacity
    // 0.45 in a 13 pt ultra-light font; the dot is green, 8 pt, raised by 1 pt.
    std::optional<double> opacity;
    std::optional<QColor> color;
    std::optional<double> pointSize;
    std::optional<int> fontWeight; // QFont::Weight
    double baselineOffset = 0;
};

using StyledText = QList<StyledRun>;

namespace MenuBarClockText {
// No panel is wider than this many characters of the text; once the pinned cities so far make a
// text this long, the rest are left out and an ellipsis ends it, so hundreds of pinned cities cost
// the panel (and its image, redrawn every tick) no more than a screenful.
constexpr qsizetype maxLength = 2000;
StyledText value(const ZoneStore& store, const Clock& clock);
// All runs' text joined.
QString plainText(const StyledText& text);
// The menu-bar image: 18 logical pixels high, the measured width rounded up, drawn for
// `devicePixelRatio`; white text when `dark`, else black. Width 0 when nothing can be shown.
QImage image(const ZoneStore& store, const Clock& clock, bool dark, qreal devicePixelRatio = 1.0);
} // namespace MenuBarClockText
