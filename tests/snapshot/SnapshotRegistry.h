#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

// Windows and widgets the snapshot program renders, each in light and in dark. Register from a
// source file of this program:
//   static const bool registered = registerSnapshot("name", [] { return new MyWidget; });
// The factory's widget is owned by the program; it is shown at its size hint unless the factory
// resizes it.
struct Snapshot {
    QString name;
    std::function<QWidget*()> make;
};

bool registerSnapshot(const QString& name, std::function<QWidget*()> make);
const std::vector<Snapshot>& registeredSnapshots();
