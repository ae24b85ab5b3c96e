#pragma once

#include "AgentShared/AgentResponse.h"
#include "Model/SavedZone.h"

#include <optional>
#include <string>
#include <vector>

class ZoneStore;

// The `cities` commands over the city store. City IDs match in any letter case, but only in full.
class CityCommands {
public:
    explicit CityCommands(ZoneStore& store);

    AgentResponse list() const;
    // Known time-zone identifiers containing the query, letter case and "_" versus " " ignored.
    AgentResponse search(const std::string& query) const;
    AgentResponse recover();
    // Every other vector of three or more words that begins with `cities`: add, rename, remove,
    // pin and move, refused as a whole while the saved list needs recovery.
    AgentResponse change(const std::vector<std::string>& arguments);

private:
    AgentResponse add(const std::vector<std::string>& arguments);
    AgentResponse changeSavedCity(const SavedZone& zone, const std::vector<std::string>& arguments);
    AgentResponse rename(const SavedZone& zone, const std::string& nickname);
    AgentResponse moveBefore(const SavedZone& zone, const std::string& target);
    std::optional<SavedZone> zone(const std::string& id) const;

    ZoneStore& m_store;
};
