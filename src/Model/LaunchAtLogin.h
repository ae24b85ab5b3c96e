#pragma once

#include "Platform/LoginItem.h"

namespace LaunchAtLogin {
// Registers (true) or unregisters (false) the app as a login item; true when the change was
// accepted. The error itself is dropped.
bool setEnabled(bool enabled, LoginItem& item = LoginItem::shared());
} // namespace LaunchAtLogin
