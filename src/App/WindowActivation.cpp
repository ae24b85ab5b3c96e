#include "WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>

namespace WindowActivation {

void bringForward(QWidget& window) {
    // The offscreen platform has no stacking and complains on stderr about every raise.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return;
    }
    window.raise();
    window.activateWindow();
}

} // namespace WindowActivation
