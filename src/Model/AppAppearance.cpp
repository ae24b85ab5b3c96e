/*
 * Converts appearances to and from raw strings; rawValue indexes the string table by the enum
 * value, so the table must keep the enum's order.
 */
#include "AppAppearance.h"

namespace {
constexpr const char* kRawValues[] = {"System", "Light", "Dark"};
} // namespace

std::optional<AppAppearance> AppAppearance::fromRawValue(const QString& raw) {
    // An exact, case-sensitive match against each case, so "dark" finds nothing.
    for (const AppAppearance appearance : allCases()) {
        if (raw == appearance.rawValue())
            return appearance;
    }
    return std::nullopt;
}

const std::array<AppAppearance, 3>& AppAppearance::allCases() {
    static const std::array<AppAppearance, 3> cases{system, light, dark};
    return cases;
}

QString AppAppearance::rawValue() const {
    return QLatin1String(kRawValues[m_case]);
}
