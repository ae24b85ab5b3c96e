/*
 * Holds the settings callback that the reopen handler calls when no window is visible.
 */
#include "AppDelegate.h"

AppDelegate::AppDelegate(std::function<void()> showSettings)
    : m_showSettings(std::move(showSettings)) {}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) {
        m_showSettings();
    }
    return true;
}
