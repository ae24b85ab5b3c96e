#include "WindowAppearanceDriver.h"

#include "AppPalettes.h"
#include "DesktopColorScheme.h"
#include "Model/ZoneStore.h"

#include <QApplication>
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
    const bool dark =
        mode == AppAppearance::dark || (mode == AppAppearance::system && desktop.isDark());
    const QPalette& palette = dark ? AppPalettes::dark() : AppPalettes::light();
    window.setPalette(palette);
    // Pop-ups, menus, tooltips and sheets are windows of their own and do not inherit a
    // window's palette; the appearance is the app's, so the application palette carries it too.
    QApplication::setPalette(palette);
}
