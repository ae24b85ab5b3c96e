/*
 * Holds the accessibility values that views draw with, either fixed or copied from DesktopSettings
 * each time it signals a change, and emits changed() only when the values really differ.
 */
#include "support/theme/AccessibilitySettings.h"

AccessibilitySettings::AccessibilitySettings(QObject* parent) : QObject(parent) {}

AccessibilitySettings::AccessibilitySettings(const DesktopSettings& desktop, QObject* parent)
    : QObject(parent), m_values(desktop.accessibility()) {
    // The lambda reads `desktop` again on each signal; the connection ends when either object is
    // destroyed.
    connect(&desktop, &DesktopSettings::accessibilityChanged, this,
            [this, &desktop] { setValues(desktop.accessibility()); });
}

AccessibilitySettings& AccessibilitySettings::fallback() {
    static AccessibilitySettings settings;
    return settings;
}

void AccessibilitySettings::setValues(const Values& values) {
    // Equal values emit nothing, so a repeated desktop signal causes no redraw.
    if (values == m_values)
        return;
    m_values = values;
    emit changed();
}
