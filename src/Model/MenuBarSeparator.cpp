/*
 * Maps each separator case to its stored raw name, its settings title and its menu-bar text
 * through one table indexed by the enum value, and cleans custom separators typed by the user.
 * fromRawValue searches the table by raw name, while rawValue, title and text read the row at
 * m_case, so the rows must stay in the enum's order.
 */
#include "MenuBarSeparator.h"

#include <QChar>
#include <QList>

namespace {
struct SeparatorNames {
    MenuBarSeparator::Case value;
    const char* raw;
    const char* title;
    const char16_t* text;
};

// Rows are indexed by Case, so their order must match the enum: vertical, blank, dot, dash,
// custom. text() never reads the custom row's text and builds the custom text from the user's
// input instead.
constexpr SeparatorNames kNames[] = {
    {MenuBarSeparator::vertical, "vertical", "Vertical lines", u" \u2502 "},
    {MenuBarSeparator::blank, "blank", "Blank", u"  "},
    {MenuBarSeparator::dot, "dot", "A dot", u" \u00B7 "},
    {MenuBarSeparator::dash, "dash", "A dash", u" - "},
    {MenuBarSeparator::custom, "custom", "Custom", u"  "},
};
} // namespace

std::optional<MenuBarSeparator> MenuBarSeparator::fromRawValue(const QString& raw) {
    for (const auto& names : kNames) {
        // The comparison is exact and case-sensitive. An unknown or empty name gives no value, and
        // the caller picks a default.
        if (raw == QLatin1String(names.raw))
            return MenuBarSeparator(names.value);
    }
    return std::nullopt;
}

const std::array<MenuBarSeparator, 5>& MenuBarSeparator::allCases() {
    static const std::array<MenuBarSeparator, 5> cases{vertical, blank, dot, dash, custom};
    return cases;
}

QString MenuBarSeparator::rawValue() const {
    return QLatin1String(kNames[m_case].raw);
}

QString MenuBarSeparator::title() const {
    return QLatin1String(kNames[m_case].title);
}

QString MenuBarSeparator::text(const QString& custom) const {
    if (m_case == MenuBarSeparator::custom) {
        const QString line = singleLine(custom);
        // A custom text that cleans to nothing falls back to two spaces, like blank. Otherwise it
        // gets one space on each side, so "|" becomes " | ".
        return line.isEmpty() ? QStringLiteral("  ") : QLatin1Char(' ') + line + QLatin1Char(' ');
    }
    return QString::fromUtf16(kNames[m_case].text);
}

QString MenuBarSeparator::singleLine(const QString& text) {
    QString result;
    result.reserve(text.size());
    // toUcs4 yields whole code points, so a surrogate pair is tested as one scalar and is kept or
    // dropped together.
    for (const char32_t scalar : text.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            result.append(QString::fromUcs4(&scalar, 1));
    }
    return result;
}
