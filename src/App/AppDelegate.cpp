#include "AppDelegate.h"

#include "Automation/AppNotifications.h"

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) {
        AppNotifications::shared().postShowSettings();
    }
    return true;
}
