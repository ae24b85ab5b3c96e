#include "WindowAppearanceDriver.h"

#include "AppPalettes.h"
#include "Model/ZoneStore.h"
#include "Platform/DesktopSettings.h"

#include <QApplication>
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
    const bool dark =
        mode == AppAppearance::dark || (mode == AppAppearance::system && desktop.isDark());
    const QPalette& palette = dark ? AppPalettes::dark() : AppPalettes::light();
    window.setPalette(palette);
    // Pop-ups, menus, tooltips and sheets are windows of their own and do not inherit a
    // window's palette; the appearance is the app's, so the application palette carries it too.
    QApplication::setPalette(palette);
}
