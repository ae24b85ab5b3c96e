/*
 * Holds the window states that snapshot sources register, checks them against the expected names,
 * and shows one state in a chosen appearance. Sources register from static initialisers through
 * registerSnapshot, and the tests then read the list back. showSnapshot sets the contrast setting
 * and app palette before building the widget, then sizes, shows and activates it.
 */
#include "SnapshotRegistry.h"

#include "App/AppPalettes.h"
#include "support/theme/AccessibilitySettings.h"
#include "support/theme/ThemeStyle.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace {
// Made on first use, so registrations from any file's static initialisers find it.
std::vector<Snapshot>& registry() {
    static std::vector<Snapshot> snapshots;
    return snapshots;
}
} // namespace

bool registerSnapshot(const QString& name, std::function<QWidget*()> make) {
    registry().push_back({name, std::move(make)});
    return true;
}

const std::vector<Snapshot>& registeredSnapshots() {
    return registry();
}

QStringList snapshotRegistryFaults() {
    QStringList faults;
    QStringList registered;
    for (const Snapshot& snapshot : registry()) {
        // A name registered three times is reported twice; since duplicates stay in the list, an
        // unexpected one is also reported once per registration below.
        if (registered.contains(snapshot.name))
            faults << snapshot.name + QStringLiteral(" is registered twice");
        registered << snapshot.name;
    }
    for (const QString& name : expectedSnapshotNames()) {
        if (!registered.contains(name))
            faults << name + QStringLiteral(" is expected but not registered");
    }
    for (const QString& name : registered) {
        if (!expectedSnapshotNames().contains(name))
            faults << name + QStringLiteral(" is registered but not expected");
    }
    return faults;
}

const std::vector<SnapshotAppearance>& snapshotAppearances() {
    static const std::vector<SnapshotAppearance> appearances{
        {QStringLiteral("light"), AppPalettes::light(), false},
        {QStringLiteral("dark"), AppPalettes::dark(), false},
        {QStringLiteral("light-contrast"), AppPalettes::light(), true},
        {QStringLiteral("dark-contrast"), AppPalettes::dark(), true},
    };
    return appearances;
}

void useAppStyle() {
    QApplication::setStyle(new ThemeStyle);
}

ShownSnapshot showSnapshot(const Snapshot& snapshot, const SnapshotAppearance& appearance) {
    // Set before make() so the widget is built under this appearance.
    AccessibilitySettings::fallback().setValues(
        {.increasedContrast = appearance.increasedContrast});
    QApplication::setPalette(appearance.palette);
    QWidget* widget = snapshot.make();
    // A sheet's own palette is left alone: it must follow the app's as it does in the app.
    QWidget* owner = widget->parentWidget() ? widget->parentWidget()->window() : widget;
    owner->setPalette(appearance.palette);
    // Keeps a size the maker chose; otherwise the size hint.
    if (!widget->testAttribute(Qt::WA_Resized))
        widget->resize(widget->sizeHint());
    widget->show();
    widget->activateWindow();
    // A window that never activates is only reported; the snapshot is still returned.
    if (!QTest::qWaitForWindowActive(widget))
        std::fprintf(stderr, "%s never became active\n", qPrintable(snapshot.name));
    QTest::qWait(100); // let animations draw a frame
    // The owner window is owned and deleted by the shared pointer, taking a sheet (its child) with
    // it; the second pointer does not own.
    return {std::shared_ptr<QWidget>(owner), widget};
}
