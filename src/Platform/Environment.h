#pragma once

#include <QString>

class DesktopSettings;
class LoginItem;
class Workspace;

// What the running app reaches outside itself: its bundle, its login item, the desktop's settings
// and handlers. The app builds one and hands it to the objects that need a piece of it; tests
// build theirs from doubles.
struct Environment {
    QString bundlePath;
    LoginItem& loginItem;
    DesktopSettings& desktopSettings;
    Workspace& workspace;
};
