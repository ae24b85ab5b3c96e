/*
 * Runs the command interpreter over the fixture's real store, updater, host and login item, for
 * behaviour that one answer comparison cannot show. It covers a quit that arrives later on the
 * event loop and calls recorded by the host. It covers autostart entries on disk, an injected
 * login item, a missing bundle, and the order and cap of search results. It covers a saved list
 * changed by another writer, and a long run of city edits checked against the store and against a
 * fresh reload from disk.
 */
#include "CommandInterpreterFixture.h"
#include "Platform/TimeZone.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using namespace FixtureCities;

// json::parse throws on text that is not JSON, which fails the test.
json outputOf(const AgentResponse& response) {
    return json::parse(response.output);
}

// Runs the event loop until `done` or five seconds have passed.
template <typename Condition> bool runEventsUntil(Condition done) {
    // Each pass runs a new local loop for 10 ms so timers and posted events run; the final check
    // counts a condition met on the last pass.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

TEST(CommandInterpreterQuit, AnswersFirstAndAsksToQuitAfterwards) {
    InterpreterFixture fixture;
    QElapsedTimer clock;
    clock.start();

    // The answer comes back before the app is asked to quit; the host only records a scheduled
    // quit at this point.
    const AgentResponse response = fixture.run({"app", "quit"});

    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.output, R"({"accepted":true,"action":"quit"})");
    EXPECT_EQ(fixture.host.quitsScheduled, 1) << "later launches stop reaching the app at once";
    EXPECT_EQ(fixture.host.quitRequests, 0);
    ASSERT_TRUE(runEventsUntil([&] { return fixture.host.quitRequests > 0; }));
    // The quit request arrives at least 300 ms after the command began.
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(fixture.host.quitRequests, 1);
}

TEST(CommandInterpreterSettingsWindow, AsksTheAppForTheWindowOnTheTab) {
    InterpreterFixture fixture;

    EXPECT_EQ(outputOf(fixture.run({"app", "settings", "General"}))["tab"], "General");
    fixture.run({"app", "settings"});
    EXPECT_FALSE(fixture.run({"app", "settings", "general"}).ok);
    // "app settings" without a tab opens Cities; the lower-case "general" is refused and records
    // nothing.
    EXPECT_EQ(fixture.host.shownTabs, QStringList({"General", "Cities"}));
}

TEST(CommandInterpreterLoginItem, WritesAndRemovesTheAutostartEntry) {
    InterpreterFixture fixture;
    fixture.run({"settings", "set", "launch-at-login", "true"});
    EXPECT_TRUE(QFileInfo::exists(fixture.autostartEntryPath()));
    fixture.run({"settings", "set", "launch-at-login", "false"});
    EXPECT_EQ(outputOf(fixture.run({"settings", "get"}))["launch-at-login"], false);
}

TEST(CommandInterpreterLoginItem, ReportsARefusedChangeAndChangesNothing) {
    InterpreterFixture fixture;
    // A file where the autostart folder should be: the entry cannot be written.
    QFile blocker(fixture.path("config/autostart"));
    QDir().mkpath(fixture.path("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const AgentResponse response = fixture.run({"settings", "set", "launch-at-login", "true"});

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.output,
              R"({"error":"The system could not change the login item. Open Settings."})");
    EXPECT_EQ(outputOf(fixture.run({"settings", "get"}))["launch-at-login"], false);
}

TEST(CommandInterpreterLoginItem, ReportsApprovalRequired) {
    ApprovalPendingLoginItem item;
    InterpreterFixture fixture(savedList(), &item);
    const json report = outputOf(fixture.run({"settings", "get"}));
    EXPECT_EQ(report["login-approval-required"], true);
    EXPECT_EQ(report["launch-at-login"], false);
}

TEST(CommandInterpreterStatus, ReportsNoVersionWithoutInfoPlist) {
    InterpreterFixture fixture;
    CommandInterpreter interpreter(*fixture.store, *fixture.updater, fixture.host,
                                   fixture.autostart, fixture.path("Missing.app"));
    EXPECT_EQ(outputOf(interpreter.execute({"status"}))["version"], "");
}

TEST(CommandInterpreterSearch, KeepsThePlatformOrderAndStopsAt100) {
    InterpreterFixture fixture;
    QStringList expected;
    // The expected list comes from the same platform list, keeping every identifier that contains
    // an a in any case, until 100 are kept.
    for (const QString& identifier : TimeZone::knownIdentifiers()) {
        if (identifier.toLower().contains(QLatin1Char('a')) && expected.size() < 100)
            expected << identifier;
    }
    ASSERT_EQ(expected.size(), 100);

    const json entries = outputOf(fixture.run({"cities", "search", "A"}));

    ASSERT_EQ(entries.size(), 100u);
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]["timeZone"], expected[static_cast<int>(i)].toStdString());
}

TEST(CommandInterpreterRecovery, ReportsTheStoresMessageWhenTheSavedListChanged) {
    InterpreterFixture fixture(unreadableList());
    // Another process replaces the saved list behind the store's back.
    DefaultsFile otherProcess(DefaultsFile::standardPath());
    otherProcess.set(QStringLiteral("quorvel.zones"), PlistValue::string(QStringLiteral("other")));

    const AgentResponse response = fixture.run({"cities", "recover", "--confirm"});

    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.output, R"({"error":"Your saved data changed. Reopen Quorvel before )"
                               R"(starting a new list."})");
    // The refused recovery leaves the store still needing recovery.
    EXPECT_TRUE(fixture.store->needsStorageRecovery());
}

// Many commands in a row, as a busy agent sends them: every answer that lists the cities agrees
// with the store, and what the store wrote reads back as the same list.
TEST(CommandInterpreterBurst, KeepsTheStoreConsistent) {
    InterpreterFixture fixture;
    const QStringList& identifiers = TimeZone::knownIdentifiers();
    std::vector<std::string> ids;
    // Every seventh known identifier gets a distinct nickname, so no add can be refused as a
    // duplicate.
    for (int i = 0; i < 40; ++i) {
        const AgentResponse added = fixture.run({"cities", "add", identifiers[i * 7].toStdString(),
                                                 "--nickname", "n" + std::to_string(i)});
        ASSERT_TRUE(added.ok) << added.output;
        ids.push_back(outputOf(added)["id"]);
    }
    const std::vector<Words> changes = {
        {"cities", "pin", ids[3], "true"},
        {"cities", "rename", ids[5], "--reset"},
        {"cities", "move", ids[0], "--last"},
        {"cities", "move", ids[9], "--before", parisID},
        {"cities", "remove", ids[12]},
        {"cities", "rename", ids[20], " Lab "},
        {"cities", "move", tokyoID, "--before", ids[30]},
        {"cities", "remove", newYorkID},
    };
    for (const Words& change : changes) {
        const AgentResponse answer = fixture.run(change);
        ASSERT_TRUE(answer.ok) << answer.output;
        // Each change answers with the full list, which must equal a following list command.
        EXPECT_EQ(answer.output, fixture.run({"cities", "list"}).output);
    }

    const json cities = outputOf(fixture.run({"cities", "list"}));
    const SavedZoneList& stored = fixture.store->storedZones();
    ASSERT_EQ(cities.size(), static_cast<std::size_t>(stored.size()));
    // 3 fixture cities plus 40 added, minus the removed ids[12] and New York, gives 41.
    EXPECT_EQ(cities.size(), 3u + 40u - 2u);
    EXPECT_EQ(cities.back()["id"], ids[0]);
    // ids[9] was moved before Paris, which was still first then, so it leads; ids[0] was moved
    // last and nothing moved after it.
    EXPECT_EQ(cities[0]["id"], ids[9]);
    // A fresh store over a re-read file must decode the same list the running store holds.
    DefaultsFile reread(DefaultsFile::standardPath());
    ZoneStore restarted(reread);
    EXPECT_EQ(restarted.storedZones(), stored);
}

} // namespace
