#include "WindowAppearanceDriver.h"

#include "AppPalettes.h"
#include "Model/ZoneStore.h"
#include "Platform/DesktopSettings.h"

#include <QWidget>

WindowAppearanceDriver::WindowAppearanceDriver(QWidget& window, const ZoneStore& store,
                                               const DesktopSettings& desktop)
    : QObject(&window), m_window(window), m_store(store), m_desktop(desktop) {
    connect(&store, &ZoneStore::appearanceChanged, this, &WindowAppearanceDriver::reapply);
    connect(&desktop, &DesktopSettings::colorSchemeChanged, this, &WindowAppearanceDriver::reapply);
    reapply();
}

void WindowAppearanceDriver::reapply() {
    apply(m_store.appearance(), m_window, m_desktop);
}

void WindowAppearanceDriver::apply(AppAppearance mode, QWidget& window,
                                   const DesktopSettings& desktop) {
    using Scheme = DesktopSettings::ColorScheme;
    const bool dark = mode == AppAppearance::dark ||
                      (mode == AppAppearance::system && desktop.colorScheme() == Scheme::dark);
    const bool light = mode == AppAppearance::light ||
                       (mode == AppAppearance::system && desktop.colorScheme() == Scheme::light);
    if (dark) {
        window.setPalette(AppPalettes::dark());
    } else if (light) {
        window.setPalette(AppPalettes::light());
    } else {
        // No palette of its own: the window takes the application's, as the desktop set it up.
        window.setPalette(QPalette());
    }
}
