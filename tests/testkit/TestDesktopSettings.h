#pragma once

#include "Platform/DesktopSettings.h"

// Desktop settings the test sets by hand, for states no desktop here reports.
class TestDesktopSettings : public DesktopSettings {
public:
    using DesktopSettings::DesktopSettings;
    using DesktopSettings::setAccessibility;
    using DesktopSettings::setColorScheme;
};
