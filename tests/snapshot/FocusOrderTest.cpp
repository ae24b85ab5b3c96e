#include "SnapshotRegistry.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// Tab through the list page, the add-city page and each settings tab, light and dark: every stop
// must be a control the user can see, and it must look different while it has the focus.
namespace {

const Snapshot& snapshotNamed(const QString& name) {
    for (const Snapshot& snapshot : registeredSnapshots())
        if (snapshot.name == name)
            return snapshot;
    throw std::runtime_error("no snapshot " + name.toStdString());
}

QString describe(const QWidget& widget) {
    return QString::fromLatin1(widget.metaObject()->className()) +
           (widget.objectName().isEmpty() ? QString() : " #" + widget.objectName()) +
           (widget.accessibleName().isEmpty() ? QString() : " \"" + widget.accessibleName() + '"');
}

// Whether the focused widget draws differently from the same widget without the focus, once
// the keyboard moves the focus (the window may have given its first focus without a key).
bool showsFocus(QWidget& widget) {
    widget.clearFocus();
    const QImage unfocused = widget.grab().toImage();
    // As a Tab key press does.
    widget.window()->setAttribute(Qt::WA_KeyboardFocusChange);
    widget.setFocus(Qt::TabFocusReason);
    return widget.grab().toImage() != unfocused;
}

// Presses Tab from the window's first focus until the focus comes round again, checking each
// stop while it has the focus (a scrolling form shows the stop then).
void checkTabStops(QWidget& window, const char* page) {
    QList<QWidget*> stops;
    if (!QApplication::focusWidget())
        QTest::keyClick(&window, Qt::Key_Tab);
    for (int press = 0; press < 80; ++press) {
        QWidget* stop = QApplication::focusWidget();
        if (!stop || stops.contains(stop))
            break;
        stops.append(stop);
        SCOPED_TRACE(std::string(page) + ": " + describe(*stop).toStdString());
        EXPECT_TRUE(stop->isVisible() && !stop->visibleRegion().isEmpty()) << "not visible";
        EXPECT_TRUE(showsFocus(*stop)) << "shows no focus";
        QTest::keyClick(stop, Qt::Key_Tab);
    }
    EXPECT_GE(stops.size(), 2) << page;
}

TEST(FocusOrderTest, EveryTabStopIsAVisibleControlThatShowsItsFocus) {
    const char* const pages[] = {"city-list-three-cities", "add-city-suggestions",
                                 "settings-cities", "settings-menu-bar", "settings-general"};
    for (const SnapshotAppearance& appearance : snapshotAppearances()) {
        if (appearance.increasedContrast)
            continue;
        SCOPED_TRACE(appearance.name.toStdString());
        for (const char* page : pages) {
            const ShownSnapshot shown =
                showSnapshot(snapshotNamed(QString::fromLatin1(page)), appearance);
            checkTabStops(*shown.window, page);
        }
    }
}

} // namespace
