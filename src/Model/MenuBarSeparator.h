#pragma once

#include <QString>
#include <array>
#include <optional>

// The text between two pinned cities in the menu bar.
class MenuBarSeparator {
public:
    enum Case { vertical, blank, dot, dash, custom };

    constexpr MenuBarSeparator(Case value = vertical) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static std::optional<MenuBarSeparator> fromRawValue(const QString& raw);
    static const std::array<MenuBarSeparator, 5>& allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    // The separator text; `custom` is read only by the custom case.
    QString text(const QString& custom) const;

    // The text without any scalar of categories Cc and Cf, so it always stays on one line.
    static QString singleLine(const QString& text);

private:
    Case m_case;
};
