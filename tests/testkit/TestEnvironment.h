#pragma once

#include "Platform/Environment.h"
#include "RecordingWorkspace.h"
#include "TestDesktopSettings.h"

#include <QString>
#include <utility>

// An environment around a bundle path and a login item, with doubles for the desktop's settings
// and handlers.
struct TestEnvironment {
    TestEnvironment(QString bundlePath, LoginItem& loginItem)
        : environment{std::move(bundlePath), loginItem, desktop, workspace} {}

    TestDesktopSettings desktop;
    RecordingWorkspace workspace;
    Environment environment;
};
