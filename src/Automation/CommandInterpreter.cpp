/*
 * Routes one argument vector to the command group that answers it. The size is checked first, then
 * status, then whatever the updater claims, then the fixed forms in order. Last comes any other
 * vector of three or more words beginning with "cities", which goes to the city changes; anything
 * left is an unknown command.
 */
#include "CommandInterpreter.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentCommand.h"
#include "AgentShared/CommandForm.h"
#include "Platform/BundleInfo.h"
#include "Updates/AppUpdater.h"

#include <algorithm>

namespace {

using Words = std::vector<std::string>;

const std::string unknownCommand = "Unknown command. Run --help.";

// Refuses an empty vector, too many words or any single word over the byte limit before any word
// is compared.
bool hasValidSize(const Words& arguments) {
    return !arguments.empty() && arguments.size() <= AgentChannel::maxArguments &&
           std::ranges::all_of(arguments, [](const std::string& word) {
               return word.size() <= AgentChannel::maxArgumentBytes;
           });
}

} // namespace

// The version is read from the bundle once, here, and reported by every later status.
CommandInterpreter::CommandInterpreter(ZoneStore& store, AppUpdater& updates, AppHost& host,
                                       LoginItem& loginItem, const QString& bundlePath)
    : m_updates(updates), m_app(store, host, BundleInfo::read(bundlePath).shortVersion()),
      m_cities(store), m_settings(store, updates, loginItem) {}

AgentResponse CommandInterpreter::execute(const std::vector<std::string>& arguments) {
    if (!hasValidSize(arguments))
        return AgentCommand::failure("Invalid command size. Run --help.");
    if (CommandForm::isExactly(arguments, {"status"}))
        return m_app.status();
    // The updater answers the vectors it recognises and returns no value for the rest.
    if (auto answer = m_updates.executeAgentUpdateCommand(arguments))
        return *answer;
    if (auto answer = executeFixedForm(arguments))
        return *answer;
    // A three-word "app settings" with an unknown tab reaches this point and is refused as
    // unknown, since it does not begin with "cities".
    if (arguments.size() <= 2 || arguments[0] != "cities")
        return AgentCommand::failure(unknownCommand);
    return m_cities.change(arguments);
}

std::optional<AgentResponse> CommandInterpreter::executeFixedForm(const Words& arguments) {
    // These are checked before the general cities path, so "cities recover --confirm" and "cities
    // search X" never reach change.
    if (CommandForm::isExactly(arguments, {"cities", "recover", "--confirm"}))
        return m_cities.recover();
    if (CommandForm::isExactly(arguments, {"app", "quit"}))
        return m_app.quit();
    if (CommandForm::isExactly(arguments, {"cities", "list"}))
        return m_cities.list();
    if (CommandForm::has(arguments, {"cities", "search"}, 3))
        return m_cities.search(arguments[2]);
    if (CommandForm::isExactly(arguments, {"settings", "get"}))
        return m_settings.report();
    if (CommandForm::has(arguments, {"settings", "set"}, 4))
        return m_settings.set(arguments[2], arguments[3]);
    if (CommandForm::isExactly(arguments, {"app", "settings"}))
        return m_app.openSettings(std::nullopt);
    if (CommandForm::has(arguments, {"app", "settings"}, 3) &&
        AppCommands::isSettingsTab(arguments[2]))
        return m_app.openSettings(arguments[2]);
    return std::nullopt;
}
