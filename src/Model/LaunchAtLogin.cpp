/*
 * Forwards the flag to the login item's register or unregister call.
 */
#include "LaunchAtLogin.h"

namespace LaunchAtLogin {

bool setEnabled(bool enabled, LoginItem& item) {
    return enabled ? item.registerItem() : item.unregisterItem();
}

} // namespace LaunchAtLogin
