#pragma once

#include <QString>
#include <array>
#include <optional>

// The menu-bar time format. Raw values equal the case names; cases are listed in picker order.
class MenuBarFormat {
public:
    enum Case { labelTime24, labelTime12, timeOnly24, labelDayTime24, labelTime24Seconds };

    constexpr MenuBarFormat(Case value = labelTime24) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // Exactly one of the raw values, case-sensitive and untrimmed; otherwise no value.
    static std::optional<MenuBarFormat> fromRawValue(const QString& raw);
    static const std::array<MenuBarFormat, 5>& allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

private:
    Case m_case;
};
