/*
 * Picks the unit from the larger count, tries whole units and then one decimal, and falls back to
 * exact locale-formatted bytes.
 */
#include "SizeText.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <array>

namespace UpdateKit::SizeText {

namespace {

QString inBytes(std::int64_t bytes) {
    return QCoreApplication::translate("UpdateKit::SizeText", "%1 bytes")
        .arg(QLocale().toString(static_cast<qlonglong>(bytes)));
}

} // namespace

std::pair<QString, QString> distinct(std::int64_t first, std::int64_t second) {
    static constexpr std::array<const char*, 7> units = {"",    "KiB", "MiB", "GiB",
                                                         "TiB", "PiB", "EiB"};
    const std::int64_t larger = std::max(first, second);
    std::size_t power = 0;
    // power climbs while larger reaches the next step of 1024, capped at EiB; for example
    // 629145600 (600 MiB) gives power 2.
    while (power + 1 < units.size() && larger >= std::int64_t{1} << (10 * (power + 1)))
        ++power;
    // Counts under 1 KiB, and a negative larger count, keep power 0 and go straight to bytes.
    if (power > 0) {
        const double unit = static_cast<double>(std::int64_t{1} << (10 * power));
        const QString name = QLatin1Char(' ') + QLatin1String(units[power]);
        const QLocale locale;
        for (const int decimals : {0, 1}) {
            const QString firstText =
                locale.toString(static_cast<double>(first) / unit, 'f', decimals) + name;
            const QString secondText =
                locale.toString(static_cast<double>(second) / unit, 'f', decimals) + name;
            // Equal counts take the first attempt. For 536870912 and 536870913 both attempts read
            // "512 MiB" and then "512.0 MiB", so both are given in bytes.
            if (first == second || firstText != secondText)
                return {firstText, secondText};
        }
    }
    return {inBytes(first), inBytes(second)};
}

} // namespace UpdateKit::SizeText
