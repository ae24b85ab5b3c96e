/*
 * Answers the cities commands by reading and changing the zone store and reporting cities as JSON
 * objects. Every change first checks that the saved list is not awaiting recovery. It then
 * resolves the city ID and dispatches on the verb and the exact word count. Most successful
 * changes answer with the whole list; add answers with the one city it created.
 */
#include "CityCommands.h"

#include "AddCityOptions.h"
#include "AgentShared/AgentCommand.h"
#include "CommandAnswer.h"
#include "Model/ZoneLabel.h"
#include "Model/ZoneStore.h"
#include "Platform/TimeZone.h"

#include <QTextBoundaryFinder>
#include <nlohmann/json.hpp>
#include <span>

namespace {

using nlohmann::json;

// This is the limit written out in nicknameTooLong, so the two must change together.
constexpr int maxNicknameCharacters = 80;
constexpr std::size_t maxSearchResults = 100;
const std::string nicknameTooLong = "Nicknames must be at most 80 characters.";
const std::string invalidCityCommand = "Invalid city command. Run --help.";

// IDs are written in upper case, while zone lower-cases its input, so either case finds a city.
std::string uppercaseText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// "nickname" is JSON null for a city without a custom label, so the key is present in every
// object.
json cityObject(const SavedZone& zone) {
    return {
        {"id", uppercaseText(zone.id)},
        {"name", zone.displayName().toStdString()},
        {"nickname", zone.customLabel ? json(zone.customLabel->toStdString()) : json(nullptr)},
        {"pinned", zone.isPinned},
        {"timeZone", zone.identifier.toStdString()},
    };
}

// User-perceived characters, so an emoji or an accented letter counts once.
bool isTooLong(const QString& nickname) {
    // Each step to the next grapheme boundary counts one character, so for "abc" the boundaries
    // after each letter give 3. Counting stops at 81, so a long text is never walked to its end.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, nickname);
    int characters = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++characters > maxNicknameCharacters)
            return true;
    }
    return false;
}

// Lower case plus "_" read as a space lets "new york" match "America/New_York".
QString searchable(QString text) {
    return text.toLower().replace(QLatin1Char('_'), QLatin1Char(' '));
}

} // namespace

CityCommands::CityCommands(ZoneStore& store) : m_store(store) {}

AgentResponse CityCommands::list() const {
    json cities = json::array();
    for (const SavedZone& zone : m_store.storedZones())
        cities.push_back(cityObject(zone));
    return CommandAnswer::success(cities);
}

AgentResponse CityCommands::search(const std::string& query) const {
    const QString prepared = searchable(QString::fromStdString(query));
    json entries = json::array();
    // An empty query returns an empty array rather than every identifier.
    if (prepared.isEmpty())
        return CommandAnswer::success(entries);
    for (const QString& identifier : TimeZone::knownIdentifiers()) {
        if (!searchable(identifier).contains(prepared))
            continue;
        entries.push_back({{"city", ZoneLabel::cityName(identifier).toStdString()},
                           {"timeZone", identifier.toStdString()}});
        // At most 100 matches are returned, in the order the identifiers are listed.
        if (entries.size() == maxSearchResults)
            break;
    }
    return CommandAnswer::success(entries);
}

AgentResponse CityCommands::recover() {
    // Recovery is offered only while the store reports damage.
    if (!m_store.needsStorageRecovery())
        return AgentCommand::failure("Saved cities do not require recovery.");
    m_store.startNewCityListKeepingRecoveryCopy();
    // The store is asked again because starting the new list may not clear the damage; success
    // answers with the new list.
    if (!m_store.needsStorageRecovery())
        return list();
    const auto& message = m_store.recoveryMessage();
    return AgentCommand::failure(message ? message->toStdString() : "Recovery could not complete.");
}

AgentResponse CityCommands::change(const std::vector<std::string>& arguments) {
    if (m_store.needsStorageRecovery())
        return AgentCommand::failure(
            "Saved city data needs recovery in Settings; no changes made.");
    // The interpreter passes at least three words here, so arguments[2] exists for both branches.
    if (arguments[1] == "add")
        return add(arguments);
    const auto saved = zone(arguments[2]);
    if (!saved)
        return AgentCommand::failure("Unknown city ID. Run cities list.");
    return changeSavedCity(*saved, arguments);
}

AgentResponse CityCommands::add(const std::vector<std::string>& arguments) {
    const QString identifier = QString::fromStdString(arguments[2]);
    if (!TimeZone::knownIdentifiers().contains(identifier))
        return AgentCommand::failure("Use an exact IANA time zone from cities search.");
    const auto options = AddCityOptions::parse(std::span(arguments).subspan(3));
    if (!options)
        return AgentCommand::failure("Invalid add options. Run --help.");
    if (options->nickname && isTooLong(*options->nickname))
        return AgentCommand::failure(nicknameTooLong);
    // A duplicate is detected by the count: with 3 cities before, anything but 4 afterwards means
    // the store declined to add it.
    const auto countBefore = m_store.storedZones().size();
    m_store.addZone(identifier, options->nickname, options->pinned);
    if (m_store.storedZones().size() != countBefore + 1)
        return AgentCommand::failure("That city and nickname already exist.");
    // The new city is taken to be the last one stored.
    return CommandAnswer::success(cityObject(m_store.storedZones().last()));
}

AgentResponse CityCommands::changeSavedCity(const SavedZone& zone,
                                            const std::vector<std::string>& arguments) {
    const std::string& command = arguments[1];
    // Each verb needs its exact word count: remove 3, rename and pin 4, move 4 with --last or 5
    // with --before. Anything else is refused.
    const auto count = arguments.size();
    if (command == "rename" && count == 4)
        return rename(zone, arguments[3]);
    if (command == "move" && count == 5 && arguments[3] == "--before")
        return moveBefore(zone, arguments[4]);
    if (command == "remove" && count == 3) {
        m_store.removeZone(zone.id);
    } else if (command == "pin" && count == 4 &&
               (arguments[3] == "true" || arguments[3] == "false")) {
        m_store.setPinned(zone.id, arguments[3] == "true");
    } else if (command == "move" && count == 4 && arguments[3] == "--last") {
        // Giving no target moves the city to the end of the list.
        m_store.moveZones({zone.id}, std::nullopt);
    } else {
        return AgentCommand::failure(invalidCityCommand);
    }
    return list();
}

AgentResponse CityCommands::rename(const SavedZone& zone, const std::string& nickname) {
    // Counted as written, before the store trims it.
    const QString text = QString::fromStdString(nickname);
    if (isTooLong(text))
        return AgentCommand::failure(nicknameTooLong);
    // The word "--reset" clears the nickname instead of setting it.
    m_store.rename(zone.id, nickname == "--reset" ? std::nullopt : std::optional(text));
    return list();
}

AgentResponse CityCommands::moveBefore(const SavedZone& zone, const std::string& target) {
    const auto other = this->zone(target);
    // Moving a city before itself is refused the same way as an unknown target.
    if (!other || other->id == zone.id)
        return AgentCommand::failure("Choose another existing city ID.");
    m_store.moveZones({zone.id}, other->id);
    return list();
}

std::optional<SavedZone> CityCommands::zone(const std::string& id) const {
    // The input is lower-cased because the UUID prints back in lower case. An ID wrapped in braces
    // parses, but it prints back without them and so does not match.
    const QString wanted = QString::fromStdString(id).toLower();
    const QUuid parsed = QUuid::fromString(wanted);
    // Only the plain 36-character form names a city; braces and other spellings do not.
    if (parsed.toString(QUuid::WithoutBraces) != wanted)
        return std::nullopt;
    // A negative index means no stored city has this ID.
    const qsizetype index = m_store.indexOf(parsed);
    if (index < 0)
        return std::nullopt;
    return m_store.storedZones().at(index);
}
