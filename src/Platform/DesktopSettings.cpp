/*
 * Stores the colour scheme and accessibility flags and signals only on a real change, so repeated
 * reports of the same value emit nothing.
 */
#include "DesktopSettings.h"

DesktopSettings::DesktopSettings(QObject* parent) : QObject(parent) {}

// With no preference (none), this reports light.
bool DesktopSettings::isDark() const {
    return m_colorScheme == ColorScheme::dark;
}

void DesktopSettings::setColorScheme(ColorScheme scheme) {
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    emit colorSchemeChanged();
}

void DesktopSettings::setAccessibility(const Accessibility& accessibility) {
    if (accessibility == m_accessibility)
        return;
    m_accessibility = accessibility;
    emit accessibilityChanged();
}
