#pragma once

#include "Automation/AppHost.h"

#include <QString>
#include <QStringList>
#include <functional>

// The app as the command language sees it, keeping what the commands asked of it.
class RecordingAppHost final : public AppHost {
public:
    void showSettingsTab(const QString& tab) override {
        shownTabs.append(tab);
        if (onShowSettingsTab)
            onShowSettingsTab(tab);
    }
    void quitScheduled() override { ++quitsScheduled; }
    void quit() override { ++quitRequests; }

    // What the app does besides, such as selecting the tab in the controller the views follow.
    std::function<void(const QString&)> onShowSettingsTab;
    QStringList shownTabs;
    int quitsScheduled = 0;
    int quitRequests = 0;
};
