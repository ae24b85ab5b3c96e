#include "AppProcess.h"
#include "Platform/PlistValue.h"
#include "Platform/TimeZone.h"
#include "TemporaryFolder.h"

#include <QByteArray>
#include <QFile>
#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray contents(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The identifiers of the saved cities in a domain file, or nothing while it cannot be read.
std::vector<QString> savedIdentifiers(const std::string& domainPath) {
    const auto domain = PlistValue::fromBytes(contents(domainPath));
    if (!domain) {
        return {};
    }
    const auto& entries = domain->toDictionary();
    const auto zones = entries.find(QStringLiteral("quorvel.zones"));
    if (zones == entries.end()) {
        return {};
    }
    std::vector<QString> identifiers;
    if (const auto list = PlistValue::fromBytes(zones->second.toData())) {
        for (const PlistValue& zone : list->toArray()) {
            identifiers.push_back(zone.toDictionary().at(QStringLiteral("identifier")).toString());
        }
    }
    return identifiers;
}

} // namespace

// The app from the bundle, as a user without a display would start it: its own home, config and
// runtime folders, no session bus.
class AppEndToEndTest : public ::testing::Test {
protected:
    std::unique_ptr<AppProcess> start(const std::vector<std::string>& arguments = {}) {
        const std::string name = "app" + std::to_string(++launches);
        return std::make_unique<AppProcess>(environment, arguments, root.file(name));
    }

    std::string domainPath() const { return configFolder() + "/dev.tessom.quorvel.plist"; }
    std::string configFolder() const { return root.file("config") + "/quorvel"; }

    TemporaryFolder root;
    AppProcess::Environment environment = AppProcess::isolatedEnvironment(root.path());
    int launches = 0;
};

TEST_F(AppEndToEndTest, FirstStartSeedsTheComputersCityAndRunsWithoutADisplay) {
    auto app = start();
    ASSERT_TRUE(eventually([&] { return !savedIdentifiers(domainPath()).empty(); }))
        << contents(root.file("app1.stderr")).toStdString();
    EXPECT_EQ(savedIdentifiers(domainPath()), std::vector{QStringLiteral("Europe/Oslo")});
    EXPECT_TRUE(app->running());

    const QByteArray errors = contents(root.file("app1.stderr"));
    EXPECT_EQ(errors.count("offscreen"), 1) << errors.toStdString();
    EXPECT_TRUE(contents(root.file("app1.stdout")).isEmpty());
}

// However TZ names the computer's zone, the first city is that zone as the database names it; a
// rule no database zone follows is said once, and the city is still a zone of the database.
TEST_F(AppEndToEndTest, TheFirstCityIsADatabaseZoneHoweverTzNamesIt) {
    const std::string link = root.file("localtime");
    const std::string copy = root.file("tokyo");
    std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", link);
    std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Tokyo", copy);
    const struct {
        std::string tz;
        const char* identifier; // nullptr: whichever zone the machine's /etc names
        int notes;
    } cases[] = {
        {":" + link, "Asia/Tokyo", 1},
        {copy, "Asia/Tokyo", 1},
        {"JST-9", "Etc/GMT-9", 1},
        {"<+0417>-4:17", nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        std::filesystem::remove(domainPath());
        environment["TZ"] = c.tz;
        const std::string output = root.file("app" + std::to_string(launches + 1));
        auto app = start();
        ASSERT_TRUE(eventually([&] { return !savedIdentifiers(domainPath()).empty(); }))
            << contents(output + ".stderr").toStdString();
        const std::vector<QString> saved = savedIdentifiers(domainPath());
        ASSERT_EQ(saved.size(), 1u);
        if (c.identifier) {
            EXPECT_EQ(saved[0], c.identifier);
        }
        EXPECT_TRUE(TimeZone::named(saved[0])) << saved[0].toStdString();
        app->stop();
        const QByteArray errors = contents(output + ".stderr");
        EXPECT_EQ(errors.count("Quorvel: "), c.notes) << errors.toStdString();
    }
}

TEST_F(AppEndToEndTest, ASecondLaunchHandsOverAndEnds) {
    environment["QUORVEL_TRACE_STARTUP"] = "1";
    auto first = start();
    ASSERT_TRUE(eventually([&] { return !savedIdentifiers(domainPath()).empty(); }));

    for (const auto& arguments : {std::vector<std::string>{}, {"--settings"}}) {
        auto second = start(arguments);
        EXPECT_EQ(second->waitForExit(std::chrono::seconds(15)), 0);
    }
    EXPECT_TRUE(first->running());

    // Each hand-over shows the settings once: the first as no window is visible, the second as
    // it asks for them while they are open. Counted once the app has ended, so nothing is late.
    const auto settingsShown = [&] {
        return contents(root.file("app1.stdout")).count("settings-shown");
    };
    EXPECT_TRUE(eventually([&] { return settingsShown() >= 2; }));
    first->stop();
    EXPECT_EQ(settingsShown(), 2);
}

// Launch at login and a click, or a double click: one of the two runs the app, the other hands
// over and ends, and the running app answers it by showing its settings window.
TEST_F(AppEndToEndTest, TwoLaunchesAtOnceLeaveOneAppThatAnswersTheOther) {
    environment["QUORVEL_TRACE_STARTUP"] = "1";
    std::array launches{start(), start()};
    const auto reported = [&](int launch, const char* event) {
        return contents(root.file("app" + std::to_string(launch) + ".stdout")).contains(event);
    };
    // Settled: runs as the app (its status item is shown) or ended.
    const auto settled = [&](int launch) {
        return reported(launch, "status-item-shown") || !launches[launch - 1]->running();
    };
    ASSERT_TRUE(eventually([&] { return settled(1) && settled(2); }));

    const int running = int(launches[0]->running()) + int(launches[1]->running());
    ASSERT_EQ(running, 1) << "apps left running";
    const int app = launches[0]->running() ? 1 : 2, other = 3 - app;
    EXPECT_EQ(launches[other - 1]->waitForExit(std::chrono::seconds(0)), 0);
    EXPECT_FALSE(reported(other, "status-item-shown"));
    EXPECT_TRUE(eventually([&] { return reported(app, "settings-shown"); }))
        << "the running app did not answer the other launch";
}

TEST_F(AppEndToEndTest, AnUnreadableDomainFileIsKeptAsideAndTheAppStarts) {
    const QByteArray damaged("bplist00 this is not a property list");
    std::filesystem::create_directories(configFolder());
    std::ofstream(domainPath(), std::ios::binary) << damaged.toStdString();

    auto app = start();
    const auto keptAside = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(configFolder())) {
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos &&
                contents(entry.path()) == damaged) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(eventually(keptAside));
    EXPECT_TRUE(eventually([&] { return !savedIdentifiers(domainPath()).empty(); }));
    EXPECT_TRUE(app->running());
}
