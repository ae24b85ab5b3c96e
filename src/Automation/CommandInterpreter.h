#pragma once

#include "AgentShared/AgentResponse.h"
#include "AppCommands.h"
#include "CityCommands.h"
#include "SettingsCommands.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

class AppHost;
class AppUpdater;
class LoginItem;
class ZoneStore;

// The app's command language: one argument vector to its answer. Words are compared exactly and
// case-sensitively; every path answers, and only `app quit` leaves work for later. What the
// commands need of the app itself they ask of its host.
class CommandInterpreter {
public:
    // `bundlePath` is the bundle whose Info.plist gives the version `status` reports.
    CommandInterpreter(ZoneStore& store, AppUpdater& updates, AppHost& host, LoginItem& loginItem,
                       const QString& bundlePath);

    AgentResponse execute(const std::vector<std::string>& arguments);

private:
    // The forms matched by their exact words, in order; no value when none matches.
    std::optional<AgentResponse> executeFixedForm(const std::vector<std::string>& arguments);

    AppUpdater& m_updates;
    AppCommands m_app;
    CityCommands m_cities;
    SettingsCommands m_settings;
};
