#pragma once

#include <QString>
#include <optional>

// A city relative to the computer's zone at one instant.
struct ZoneOffsetInfo {
    bool isLocal = false;
    int offsetSeconds = 0;
    QString abbreviation;
    std::optional<QString> dayText;

    // The second line of a city row, e.g. "JST · +9h, tomorrow".
    QString subtitle() const;
};
