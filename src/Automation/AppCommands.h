#pragma once

#include "AgentShared/AgentResponse.h"

#include <QString>
#include <optional>
#include <string>

class AgentControl;
class ZoneStore;

// The commands about the app itself: `status`, `app quit` and `app settings`.
class AppCommands {
public:
    AppCommands(ZoneStore& store, AgentControl& control, QString version);

    // "Cities", "Menu bar" or "General", compared exactly.
    static bool isSettingsTab(const std::string& word);

    AgentResponse status() const;
    // Answers at once; quitRequested follows 0.3 s later, after the answer has been written.
    AgentResponse quit();
    // Without a tab: the "Cities" tab, and the answer does not name it.
    AgentResponse openSettings(const std::optional<std::string>& tab);

private:
    ZoneStore& m_store;
    AgentControl& m_control;
    QString m_version;
};
