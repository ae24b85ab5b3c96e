#pragma once

#include "LocationSource.h"

#include <QString>

class DesktopSettings;
class LoginItem;
class Workspace;

// What the running app reaches outside itself: its bundle, its login item, the desktop's settings,
// handlers and location service. The app builds one and hands it to the objects that need a piece
// of it; tests build theirs from doubles.
struct Environment {
    QString bundlePath;
    LoginItem& loginItem;
    DesktopSettings& desktopSettings;
    Workspace& workspace;
    // Makes the location service's source for each lookup; empty: no location service.
    LocationSource::Factory locationSources = {};
};
