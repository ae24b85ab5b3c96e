#pragma once

#include "AgentShared/AgentResponse.h"

#include <QObject>
#include <QString>
#include <optional>
#include <string>

class AppHost;
class ZoneStore;

// The commands about the app itself: `status`, `app quit` and `app settings`.
class AppCommands {
public:
    AppCommands(ZoneStore& store, AppHost& host, QString version);

    // "Cities", "Menu bar" or "General", compared exactly.
    static bool isSettingsTab(const std::string& word);

    AgentResponse status() const;
    // Answers at once; the host is asked to quit 0.3 s later, after the answer has been written.
    AgentResponse quit();
    // Without a tab: the "Cities" tab, and the answer does not name it.
    AgentResponse openSettings(const std::optional<std::string>& tab);

private:
    ZoneStore& m_store;
    AppHost& m_host;
    QString m_version;
    // Holds the pending quit, so that none fires once these commands are gone.
    QObject m_pendingQuit;
};
