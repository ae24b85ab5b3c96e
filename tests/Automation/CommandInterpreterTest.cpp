/*
 * Table-driven checks of the interpreter's exact answers: each Case gives a command's words, the
 * expected ok flag and the whole output text, plus commands to run first in the same fixture.
 * Helpers build expected JSON the way the interpreter prints it, with keys in sorted order and
 * slashes escaped as \/. Before comparing, any upper-case UUID other than the three fixture IDs
 * becomes NEW, so answers naming added cities can be matched. Suites cover size limits, command
 * recognition, listing and search, adding and changing cities, settings, updater commands, and a
 * store started in recovery.
 */
#include "CommandInterpreterFixture.h"
#include "TestCaseName.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace {

using namespace FixtureCities;

struct Case {
    const char* name;
    Words arguments;
    bool ok;
    std::string output;
    // Commands run first, in the same store.
    std::vector<Words> before = {};
};

// gtest prints parameters with this, so failures show the case's name instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Each case's name goes through testCaseName to become the generated test's name.
const auto namedByCase = [](const auto& info) { return testCaseName(info.param.name); };

std::string error(const std::string& message) {
    return R"({"error":")" + message + R"("})";
}

// The nickname is passed as JSON text so a case can give either null or a quoted string; the time
// zone is passed already escaped.
std::string city(const std::string& id, const std::string& name, const std::string& nickname,
                 bool pinned, const std::string& timeZone) {
    return R"({"id":")" + id + R"(","name":")" + name + R"(","nickname":)" + nickname +
           R"(,"pinned":)" + (pinned ? "true" : "false") + R"(,"timeZone":")" + timeZone + R"("})";
}

const std::string paris = city(parisID, "Paris", "null", true, R"(Europe\/Paris)");
const std::string tokyo = city(tokyoID, "Home", R"("Home")", false, R"(Asia\/Tokyo)");
const std::string newYork =
    city(newYorkID, "Office", R"(" Office ")", false, R"(America\/New_York)");
// A city the command adds gets a fresh ID; answers are compared with it replaced by "NEW".
const std::string added = "NEW";

std::string list(std::initializer_list<std::string> cities) {
    std::string text = "[";
    for (const auto& c : cities)
        text += (text.size() > 1 ? "," : "") + c;
    return text + "]";
}

// Lower-cases ASCII byte by byte; used on IDs to show lookup ignores the case of hex digits.
std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The settings report with the given values (JSON texts) in place of the defaults.
std::string report(std::map<std::string, std::string> values = {}) {
    const std::map<std::string, std::string> defaults = {
        {"agent-access", "true"},
        {"automatic-downloads-available", "false"},
        {"automatic-update-checks", "false"},
        {"automatic-update-downloads", "false"},
        {"custom-separator", R"("")"},
        {"formats", R"json([{"title":"Label + 24h","value":"labelTime24"},)json"
                    R"json({"title":"Label + 12h","value":"labelTime12"},)json"
                    R"json({"title":"Time only (24h)","value":"timeOnly24"},)json"
                    R"json({"title":"Label + day + 24h","value":"labelDayTime24"},)json"
                    R"json({"title":"Label + 24h + seconds","value":"labelTime24Seconds"}])json"},
        {"launch-at-login", "false"},
        {"local-indicator", "true"},
        {"login-approval-required", "false"},
        {"separator", R"("vertical")"},
        {"separators",
         R"json([{"title":"Vertical lines","value":"vertical"},)json"
         R"json({"title":"Blank","value":"blank"},{"title":"A dot","value":"dot"},)json"
         R"json({"title":"A dash","value":"dash"},{"title":"Custom","value":"custom"}])json"},
        {"time-format", R"("labelTime24")"},
    };
    // merge moves in only the defaults whose keys are absent, so given values win; e.g. a given
    // "separator":"dot" stays and every other key takes its default.
    values.merge(std::map(defaults));
    std::string text = "{";
    // std::map iterates keys alphabetically, matching the order the interpreter prints them in.
    for (const auto& [key, value] : values)
        text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
    return text + "}";
}

std::string status(bool recovery) {
    return std::string(R"({"agentAccess":true,"app":"Quorvel","storageRecoveryRequired":)") +
           (recovery ? "true" : "false") + R"(,"version":"2.5.1"})";
}

const std::string unknownCommand = error("Unknown command. Run --help.");
const std::string sizeFailure = error("Invalid command size. Run --help.");
const std::string unknownCity = error("Unknown city ID. Run cities list.");
const std::string invalidCityCommand = error("Invalid city command. Run --help.");
const std::string invalidAddOptions = error("Invalid add options. Run --help.");
const std::string nicknameTooLong = error("Nicknames must be at most 80 characters.");
const std::string alreadyExists = error("That city and nickname already exist.");
const std::string chooseAnother = error("Choose another existing city ID.");
const std::string notBoolean = error("Value must be true or false.");
const std::string needsRecovery =
    error("Saved city data needs recovery in Settings; no changes made.");

// A family emoji joined by zero-width joiners, and e followed by a combining acute accent: each one
// user-perceived character.
const std::string family =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
// Two code points, e and a combining accent.
const std::string accentedE = "e\xCC\x81";

std::string replacedNewID(const std::string& output) {
    // Only upper-case hex matches, so an ID printed in lower case would not be replaced.
    static const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::string result;
    std::sregex_iterator match(output.begin(), output.end(), uuid), end;
    std::size_t at = 0;
    for (; match != end; ++match) {
        const std::string id = match->str();
        result += output.substr(at, match->position() - at);
        // A match that is a fixture ID stays; any other becomes NEW, e.g. a fresh Tokyo entry's ID
        // reads "NEW" in the compared text.
        result += id == parisID || id == tokyoID || id == newYorkID ? id : added;
        at = match->position() + match->length();
    }
    return result + output.substr(at);
}

void expectAnswers(InterpreterFixture& fixture, const Case& c) {
    // Answers to the earlier commands are ignored; only their effect on the store matters.
    for (const auto& earlier : c.before)
        fixture.run(earlier);
    const AgentResponse response = fixture.run(c.arguments);
    EXPECT_EQ(response.ok, c.ok);
    EXPECT_EQ(replacedNewID(response.output), c.output);
}

class CommandsOverSavedCities : public ::testing::TestWithParam<Case> {};

TEST_P(CommandsOverSavedCities, AnswerExactly) {
    // Each case gets a new fixture and so a fresh store holding the three saved cities.
    InterpreterFixture fixture;
    expectAnswers(fixture, GetParam());
}

const std::string tokyoAdded = city(added, "Tokyo", "null", false, R"(Asia\/Tokyo)");

INSTANTIATE_TEST_SUITE_P(
    Recognition, CommandsOverSavedCities,
    ::testing::Values(
        Case{"empty", {}, false, sizeFailure},
        Case{"seventeen words", Words(17, "status"), false, sizeFailure},
        Case{"sixteen words pass the size check", Words(16, "status"), false, unknownCommand},
        Case{"word of 4096 bytes", {"cities", "search", std::string(4096, 'q')}, true, "[]"},
        Case{
            "word of 4097 bytes", {"cities", "search", std::string(4097, 'q')}, false, sizeFailure},
        Case{"status", {"status"}, true, status(false)},
        Case{"status with a second word", {"status", "now"}, false, unknownCommand},
        Case{"command words are case-sensitive", {"Status"}, false, unknownCommand},
        Case{"cities alone", {"cities"}, false, unknownCommand},
        Case{"cities add alone", {"cities", "add"}, false, unknownCommand},
        Case{"cities list with a third word", {"cities", "list", "x"}, false, unknownCity},
        Case{
            "unknown city word, saved ID", {"cities", "visit", parisID}, false, invalidCityCommand},
        Case{"unknown city word, unknown ID", {"cities", "visit", "x"}, false, unknownCity},
        Case{"other three words", {"settings", "get", "now"}, false, unknownCommand},
        Case{"recover without --confirm", {"cities", "recover"}, false, unknownCommand},
        Case{"recover with a fourth word",
             {"cities", "recover", "--confirm", "now"},
             false,
             unknownCity},
        Case{"recover while readable",
             {"cities", "recover", "--confirm"},
             false,
             error("Saved cities do not require recovery.")},
        Case{"app settings", {"app", "settings"}, true, R"({"opened":"settings"})"},
        Case{"app settings Menu bar",
             {"app", "settings", "Menu bar"},
             true,
             R"({"opened":"settings","tab":"Menu bar"})"},
        Case{"app settings General",
             {"app", "settings", "General"},
             true,
             R"({"opened":"settings","tab":"General"})"},
        Case{
            "app settings lower-case tab", {"app", "settings", "menu bar"}, false, unknownCommand}),
    namedByCase);

INSTANTIATE_TEST_SUITE_P(
    ListAndSearch, CommandsOverSavedCities,
    ::testing::Values(Case{"list", {"cities", "list"}, true, list({paris, tokyo, newYork})},
                      Case{"empty list",
                           {"cities", "list"},
                           true,
                           "[]",
                           {{"cities", "remove", parisID},
                            {"cities", "remove", tokyoID},
                            {"cities", "remove", newYorkID}}},
                      Case{"search with underscore",
                           {"cities", "search", "new_york"},
                           true,
                           R"([{"city":"New York","timeZone":"America\/New_York"}])"},
                      Case{"search with space, any case",
                           {"cities", "search", "NEW york"},
                           true,
                           R"([{"city":"New York","timeZone":"America\/New_York"}])"},
                      Case{"search finds links too",
                           {"cities", "search", "calcutta"},
                           true,
                           R"([{"city":"Calcutta","timeZone":"Asia\/Calcutta"}])"},
                      Case{"search empty query", {"cities", "search", ""}, true, "[]"},
                      Case{"search without match", {"cities", "search", "atlantis"}, true, "[]"}),
    namedByCase);

INSTANTIATE_TEST_SUITE_P(
    Add, CommandsOverSavedCities,
    ::testing::Values(
        Case{"identifier only", {"cities", "add", "Asia/Tokyo"}, true, tokyoAdded},
        Case{"same identifier and no nickname twice",
             {"cities", "add", "Asia/Tokyo"},
             false,
             alreadyExists,
             {{"cities", "add", "Asia/Tokyo"}}},
        Case{
            "saved city without nickname", {"cities", "add", "Europe/Paris"}, false, alreadyExists},
        Case{"saved nickname after trimming",
             {"cities", "add", "Asia/Tokyo", "--nickname", " Home "},
             false,
             alreadyExists},
        Case{"nickname in another case",
             {"cities", "add", "Asia/Tokyo", "--nickname", "home"},
             true,
             city(added, "home", R"("home")", false, R"(Asia\/Tokyo)")},
        Case{"pinned with nickname",
             {"cities", "add", "Europe/Paris", "--pinned", "--nickname", "Lab"},
             true,
             city(added, "Lab", R"("Lab")", true, R"(Europe\/Paris)")},
        Case{"nickname takes --pinned",
             {"cities", "add", "Asia/Tokyo", "--nickname", "--pinned"},
             true,
             city(added, "--pinned", R"("--pinned")", false, R"(Asia\/Tokyo)")},
        Case{"blank nickname counts as none",
             {"cities", "add", "Asia/Tokyo", "--nickname", " \n "},
             true,
             tokyoAdded},
        Case{"identifier in lower case",
             {"cities", "add", "asia/tokyo"},
             false,
             error("Use an exact IANA time zone from cities search.")},
        Case{"unknown identifier",
             {"cities", "add", "Mars/Base", "--pinned"},
             false,
             error("Use an exact IANA time zone from cities search.")},
        Case{"pinned twice",
             {"cities", "add", "Asia/Tokyo", "--pinned", "--pinned"},
             false,
             invalidAddOptions},
        Case{"nickname twice",
             {"cities", "add", "Asia/Tokyo", "--nickname", "a", "--nickname", "b"},
             false,
             invalidAddOptions},
        Case{"nickname as last word",
             {"cities", "add", "Asia/Tokyo", "--nickname"},
             false,
             invalidAddOptions},
        Case{"unknown option", {"cities", "add", "Asia/Tokyo", "--pin"}, false, invalidAddOptions},
        Case{"80 characters",
             {"cities", "add", "Asia/Tokyo", "--nickname", std::string(80, 'x')},
             true,
             city(added, std::string(80, 'x'), '"' + std::string(80, 'x') + '"', false,
                  R"(Asia\/Tokyo)")},
        Case{"81 characters",
             {"cities", "add", "Asia/Tokyo", "--nickname", std::string(81, 'x')},
             false,
             nicknameTooLong},
        Case{"80 characters trimmed first",
             {"cities", "add", "Asia/Tokyo", "--nickname", "  " + std::string(80, 'x') + "  "},
             true,
             city(added, std::string(80, 'x'), '"' + std::string(80, 'x') + '"', false,
                  R"(Asia\/Tokyo)")},
        Case{"80 emoji",
             {"cities", "add", "Asia/Tokyo", "--nickname", repeated(family, 80)},
             true,
             city(added, repeated(family, 80), '"' + repeated(family, 80) + '"', false,
                  R"(Asia\/Tokyo)")},
        Case{"81 emoji",
             {"cities", "add", "Asia/Tokyo", "--nickname", repeated(family, 81)},
             false,
             nicknameTooLong},
        Case{"81 accented letters",
             {"cities", "add", "Asia/Tokyo", "--nickname", repeated(accentedE, 81)},
             false,
             nicknameTooLong}),
    namedByCase);

INSTANTIATE_TEST_SUITE_P(
    ChangeSavedCities, CommandsOverSavedCities,
    ::testing::Values(
        Case{"rename",
             {"cities", "rename", parisID, "Work"},
             true,
             list({city(parisID, "Work", R"("Work")", true, R"(Europe\/Paris)"), tokyo, newYork})},
        Case{"rename by lower-case ID",
             {"cities", "rename", lower(parisID), " Work "},
             true,
             list({city(parisID, "Work", R"("Work")", true, R"(Europe\/Paris)"), tokyo, newYork})},
        Case{"rename --reset",
             {"cities", "rename", tokyoID, "--reset"},
             true,
             list({paris, city(tokyoID, "Tokyo", "null", false, R"(Asia\/Tokyo)"), newYork})},
        Case{"rename to spaces clears",
             {"cities", "rename", tokyoID, " \t "},
             true,
             list({paris, city(tokyoID, "Tokyo", "null", false, R"(Asia\/Tokyo)"), newYork})},
        Case{"rename counts before trimming",
             {"cities", "rename", tokyoID, " " + std::string(80, 'x') + " "},
             false,
             nicknameTooLong},
        Case{"rename without nickname", {"cities", "rename", tokyoID}, false, invalidCityCommand},
        Case{"rename with extra word",
             {"cities", "rename", tokyoID, "a", "b"},
             false,
             invalidCityCommand},
        Case{"ID prefix names no city",
             {"cities", "rename", parisID.substr(0, 8), "x"},
             false,
             unknownCity},
        Case{"remove", {"cities", "remove", tokyoID}, true, list({paris, newYork})},
        Case{"remove with extra word",
             {"cities", "remove", tokyoID, "now"},
             false,
             invalidCityCommand},
        Case{"pin",
             {"cities", "pin", tokyoID, "true"},
             true,
             list({paris, city(tokyoID, "Home", R"("Home")", true, R"(Asia\/Tokyo)"), newYork})},
        Case{"unpin",
             {"cities", "pin", parisID, "false"},
             true,
             list({city(parisID, "Paris", "null", false, R"(Europe\/Paris)"), tokyo, newYork})},
        Case{"pin with another value",
             {"cities", "pin", tokyoID, "TRUE"},
             false,
             invalidCityCommand},
        Case{"move to the end",
             {"cities", "move", parisID, "--last"},
             true,
             list({tokyo, newYork, paris})},
        Case{"move the last to the end",
             {"cities", "move", newYorkID, "--last"},
             true,
             list({paris, tokyo, newYork})},
        Case{"move before",
             {"cities", "move", newYorkID, "--before", lower(parisID)},
             true,
             list({newYork, paris, tokyo})},
        Case{"move before itself",
             {"cities", "move", newYorkID, "--before", lower(newYorkID)},
             false,
             chooseAnother},
        Case{"move before unknown",
             {"cities", "move", newYorkID, "--before", "x"},
             false,
             chooseAnother},
        Case{"move with unknown option",
             {"cities", "move", newYorkID, "--first"},
             false,
             invalidCityCommand},
        Case{"move --before without target",
             {"cities", "move", newYorkID, "--before"},
             false,
             invalidCityCommand},
        Case{"move --last with extra word",
             {"cities", "move", newYorkID, "--last", parisID},
             false,
             invalidCityCommand}),
    namedByCase);

INSTANTIATE_TEST_SUITE_P(
    Settings, CommandsOverSavedCities,
    ::testing::Values(
        Case{"get", {"settings", "get"}, true, report()},
        Case{"time format",
             {"settings", "set", "time-format", "labelTime12"},
             true,
             report({{"time-format", R"("labelTime12")"}})},
        Case{"time format in another case",
             {"settings", "set", "time-format", "LabelTime12"},
             false,
             error("Unknown format. Run settings get.")},
        Case{"separator",
             {"settings", "set", "separator", "dot"},
             true,
             report({{"separator", R"("dot")"}})},
        Case{"separator title is not a value",
             {"settings", "set", "separator", "A dot"},
             false,
             error("Unknown separator. Run settings get.")},
        Case{"custom separator on one line",
             {"settings", "set", "custom-separator", "a\nb/"},
             true,
             report({{"custom-separator", R"("ab\/")"}, {"separator", R"("custom")"}})},
        Case{"empty custom separator",
             {"settings", "set", "custom-separator", ""},
             true,
             report({{"separator", R"("custom")"}})},
        Case{"local indicator",
             {"settings", "set", "local-indicator", "false"},
             true,
             report({{"local-indicator", "false"}})},
        Case{"local indicator not boolean",
             {"settings", "set", "local-indicator", "no"},
             false,
             notBoolean},
        Case{"agent access",
             {"settings", "set", "agent-access", "false"},
             true,
             report({{"agent-access", "false"}})},
        Case{"launch at login",
             {"settings", "set", "launch-at-login", "true"},
             true,
             report({{"launch-at-login", "true"}})},
        Case{"launch at login off",
             {"settings", "set", "launch-at-login", "false"},
             true,
             report(),
             {{"settings", "set", "launch-at-login", "true"}}},
        Case{"downloads while not allowed",
             {"settings", "set", "automatic-update-downloads", "true"},
             false,
             error("Enable automatic update checks before enabling downloads.")},
        Case{"downloads off",
             {"settings", "set", "automatic-update-downloads", "false"},
             true,
             report()},
        Case{"unknown key, other value", {"settings", "set", "colour", "blue"}, false, notBoolean},
        Case{"unknown key, boolean value",
             {"settings", "set", "colour", "true"},
             false,
             error("Unknown setting. Run --help.")},
        Case{"set without value", {"settings", "set", "time-format"}, false, unknownCommand}),
    namedByCase);

const std::string updateStatus =
    R"({"can-cancel":false,"can-check":false,"can-dismiss":false,"can-install":false,)"
    R"("message":"Updates are unavailable: No update feed is configured for this app.",)"
    R"("phase":"idle","version":""})";
// Without a feed the updater cannot check, so both check commands get this message.
const std::string updaterBusy = error("Updater is busy or unavailable. Run updates status.");
const std::string noInstallableUpdate =
    error("No installable update matches that version. Run updates check, then updates status.");

// The updater cannot start here, so every update command takes its failure path.
INSTANTIATE_TEST_SUITE_P(
    Updates, CommandsOverSavedCities,
    ::testing::Values(
        Case{"status", {"updates", "status"}, true, updateStatus},
        Case{"check", {"updates", "check"}, false, updaterBusy},
        Case{"app check-updates", {"app", "check-updates"}, false, updaterBusy},
        Case{"install", {"updates", "install", "2.0"}, false, noInstallableUpdate},
        Case{"app update", {"app", "update", "2.0"}, false, noInstallableUpdate},
        Case{"dismiss", {"updates", "dismiss"}, false, error("No update result dialog is open.")},
        Case{
            "cancel", {"updates", "cancel"}, false, error("No cancellable update is in progress.")},
        Case{"install without version", {"updates", "install"}, false, unknownCommand},
        Case{"status with extra word", {"updates", "status", "now"}, false, unknownCommand},
        Case{"capitalised", {"Updates", "status"}, false, unknownCommand},
        Case{"unknown update word", {"updates", "restart"}, false, unknownCommand},
        Case{"automatic checks allow downloads",
             {"settings", "set", "automatic-update-checks", "true"},
             true,
             report({{"automatic-update-checks", "true"},
                     {"automatic-downloads-available", "true"}})},
        Case{"downloads once checks are on",
             {"settings", "set", "automatic-update-downloads", "true"},
             true,
             report({{"automatic-update-checks", "true"},
                     {"automatic-downloads-available", "true"},
                     {"automatic-update-downloads", "true"}}),
             {{"settings", "set", "automatic-update-checks", "true"}}}),
    namedByCase);

// Same cases as above, but every fixture starts with an unreadable saved list, so the store begins
// in recovery.
class CommandsDuringRecovery : public ::testing::TestWithParam<Case> {};

TEST_P(CommandsDuringRecovery, AnswerExactly) {
    InterpreterFixture fixture(unreadableList());
    expectAnswers(fixture, GetParam());
}

// In recovery, listing shows no cities, while search and settings still work. Every city change,
// even a malformed one, is refused with needsRecovery. Recovery answers with an empty list, after
// which adding works and status no longer reports recovery.
INSTANTIATE_TEST_SUITE_P(
    Recovery, CommandsDuringRecovery,
    ::testing::Values(
        Case{"status", {"status"}, true, status(true)},
        Case{"list", {"cities", "list"}, true, "[]"},
        Case{"search still works",
             {"cities", "search", "tokyo"},
             true,
             R"([{"city":"Tokyo","timeZone":"Asia\/Tokyo"}])"},
        Case{"add refused", {"cities", "add", "Asia/Tokyo"}, false, needsRecovery},
        Case{"malformed change refused", {"cities", "visit", "x", "y"}, false, needsRecovery},
        Case{"cities list with a third word", {"cities", "list", "x"}, false, needsRecovery},
        Case{"settings still change",
             {"settings", "set", "time-format", "timeOnly24"},
             true,
             report({{"time-format", R"("timeOnly24")"}})},
        Case{"recover", {"cities", "recover", "--confirm"}, true, "[]"},
        Case{"add after recovery",
             {"cities", "add", "Asia/Tokyo"},
             true,
             tokyoAdded,
             {{"cities", "recover", "--confirm"}}},
        Case{"status after recovery",
             {"status"},
             true,
             status(false),
             {{"cities", "recover", "--confirm"}}}),
    namedByCase);

} // namespace
