/*
 * Maps each format case to its raw value and picker title through one table indexed by the enum
 * value. Table rows must therefore stay in enum order, and fromRawValue scans the same table.
 */
#include "MenuBarFormat.h"

namespace {
struct FormatNames {
    MenuBarFormat::Case value;
    const char* raw;
    const char* title;
};

constexpr FormatNames kNames[] = {
    {MenuBarFormat::labelTime24, "labelTime24", "Label + 24h"},
    {MenuBarFormat::labelTime12, "labelTime12", "Label + 12h"},
    {MenuBarFormat::timeOnly24, "timeOnly24", "Time only (24h)"},
    {MenuBarFormat::labelDayTime24, "labelDayTime24", "Label + day + 24h"},
    {MenuBarFormat::labelTime24Seconds, "labelTime24Seconds", "Label + 24h + seconds"},
};
} // namespace

std::optional<MenuBarFormat> MenuBarFormat::fromRawValue(const QString& raw) {
    // A linear, exact comparison over five rows; no trimming or case folding.
    for (const auto& names : kNames) {
        if (raw == QLatin1String(names.raw))
            return MenuBarFormat(names.value);
    }
    return std::nullopt;
}

const std::array<MenuBarFormat, 5>& MenuBarFormat::allCases() {
    static const std::array<MenuBarFormat, 5> cases{labelTime24, labelTime12, timeOnly24,
                                                    labelDayTime24, labelTime24Seconds};
    return cases;
}

QString MenuBarFormat::rawValue() const {
    // Indexes the table directly by the case, relying on each row sitting at its enum position.
    return QLatin1String(kNames[m_case].raw);
}

QString MenuBarFormat::title() const {
    return QLatin1String(kNames[m_case].title);
}
