#pragma once

#include "Model/AppAppearance.h"

#include <QObject>

class DesktopSettings;
class QWidget;
class ZoneStore;

// Keeps a window, and the application palette that its pop-ups and sheets use, in the
// appearance the user chose: the app's own light or dark palette, for `system` the one the
// desktop prefers. It lives as long as its window.
class WindowAppearanceDriver : public QObject {
    Q_OBJECT
public:
    WindowAppearanceDriver(QWidget& window, const ZoneStore& store, const DesktopSettings& desktop);

    static void apply(AppAppearance mode, QWidget& window, const DesktopSettings& desktop);

private:
    void reapply();

    QWidget& m_window;
    const ZoneStore& m_store;
    const DesktopSettings& m_desktop;
};
