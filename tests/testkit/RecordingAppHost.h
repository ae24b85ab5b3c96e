#pragma once

#include "Automation/AppHost.h"

#include <QString>
#include <QStringList>

// The app as the command language sees it, keeping what the commands asked of it.
class RecordingAppHost final : public AppHost {
public:
    void showSettingsTab(const QString& tab) override { shownTabs.append(tab); }
    void quit() override { ++quitRequests; }

    QStringList shownTabs;
    int quitRequests = 0;
};
