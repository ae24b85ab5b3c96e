/*
 * One shared notifier for the process, built on its first use.
 */
#include "AppNotifications.h"

AppNotifications& AppNotifications::shared() {
    static AppNotifications notifications;
    return notifications;
}
