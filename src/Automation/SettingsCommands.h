#pragma once

#include "AgentShared/AgentResponse.h"

#include <QString>
#include <optional>
#include <string>

class AppUpdater;
class LoginItem;
class ZoneStore;

// `settings get` and `settings set KEY VALUE`: the display, access, login and update settings.
class SettingsCommands {
public:
    SettingsCommands(ZoneStore& store, AppUpdater& updates, LoginItem& loginItem);

    AgentResponse report() const;
    // Every check runs before the change it guards; success answers with the report read after.
    AgentResponse set(const std::string& key, const std::string& value);

private:
    // A key whose value must be one of the raw values of `Choice`.
    template <typename Choice, typename Apply>
    AgentResponse setChoice(const QString& rawValue, const char* refusal, Apply apply);
    // The keys whose value is "true" or "false": no value when the switch was changed.
    std::optional<AgentResponse> setSwitch(const std::string& key, bool on);

    ZoneStore& m_store;
    AppUpdater& m_updates;
    LoginItem& m_loginItem;
};
