#pragma once

#include <QString>
#include <array>
#include <optional>

// The appearance of the app's windows. The raw value is also the word shown for the case.
class AppAppearance {
public:
    enum Case { system, light, dark };

    constexpr AppAppearance(Case value = system) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static std::optional<AppAppearance> fromRawValue(const QString& raw);
    static const std::array<AppAppearance, 3>& allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }

private:
    Case m_case;
};
