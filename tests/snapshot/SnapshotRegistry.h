#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

// Window states the snapshot program renders and the window checks inspect, each in every
// appearance. Register from a source file of the snapshot states:
//   static const bool registered = registerSnapshot("name", [] { return new MyWidget; });
// The factory's widget is owned by the caller; it is shown at its size hint unless the factory
// resizes it. A factory may return a sheet: a window whose parent window belongs to it too.
struct Snapshot {
    QString name;
    std::function<QWidget*()> make;
};

bool registerSnapshot(const QString& name, std::function<QWidget*()> make);
const std::vector<Snapshot>& registeredSnapshots();

// The names of the states the registry must hold (ExpectedSnapshots.cpp).
const QStringList& expectedSnapshotNames();
// One line for each state that is expected but not registered, registered but not expected, or
// registered twice; empty when the registry holds exactly the expected states.
QStringList snapshotRegistryFaults();

// Light and dark, each also with the desktop's increased contrast.
struct SnapshotAppearance {
    QString name;
    const QPalette& palette;
    bool increasedContrast;
};
const std::vector<SnapshotAppearance>& snapshotAppearances();

// Gives the application the app's own widget style, as the app does at start.
void useAppStyle();

// A state on screen: `window` is the widget the factory made, `owner` owns it and, for a sheet,
// its parent window.
struct ShownSnapshot {
    std::shared_ptr<QWidget> owner;
    QWidget* window;
};

// Makes the state's widget in `appearance` as the app applies it (the window's palette and the
// application's), shows it and waits until it is active and drawn.
ShownSnapshot showSnapshot(const Snapshot& snapshot, const SnapshotAppearance& appearance);
