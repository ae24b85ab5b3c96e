/*
 * Chooses Qt's offscreen platform when the environment names no display and no platform.
 */
#include "HeadlessDisplay.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>

namespace HeadlessDisplay {

bool prepare() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Any one of the three being set leaves the environment untouched.
        return false;
    }
    // Qt reads this when the QApplication is made, hence the order prepare() requires.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    std::fputs("Quorvel: no display found (DISPLAY and WAYLAND_DISPLAY are not set); running "
               "without windows on the offscreen platform.\n",
               stderr);
    return true;
}

} // namespace HeadlessDisplay
