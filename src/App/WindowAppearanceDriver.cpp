#include "WindowAppearanceDriver.h"

#include "AppPalettes.h"
#include "DesktopColorScheme.h"
#include "Model/ZoneStore.h"

#include <QWidget>

WindowAppearanceDriver::WindowAppearanceDriver(QWidget& window, const ZoneStore& store,
                                               const DesktopColorScheme& desktop)
    : QObject(&window), m_window(window), m_store(store), m_desktop(desktop) {
    connect(&store, &ZoneStore::appearanceChanged, this, &WindowAppearanceDriver::reapply);
    connect(&desktop, &DesktopColorScheme::changed, this, &WindowAppearanceDriver::reapply);
    reapply();
}

void WindowAppearanceDriver::reapply() {
    apply(m_store.appearance(), m_window, m_desktop);
}

void WindowAppearanceDriver::apply(AppAppearance mode, QWidget& window,
                                   const DesktopColorScheme& desktop) {
    using Preference = DesktopColorScheme::Preference;
    const bool dark = mode == AppAppearance::dark ||
                      (mode == AppAppearance::system && desktop.preference() == Preference::dark);
    const bool light = mode == AppAppearance::light ||
                       (mode == AppAppearance::system && desktop.preference() == Preference::light);
    if (dark) {
        window.setPalette(AppPalettes::dark());
    } else if (light) {
        window.setPalette(AppPalettes::light());
    } else {
        // No palette of its own: the window takes the application's, as the desktop set it up.
        window.setPalette(QPalette());
    }
}
