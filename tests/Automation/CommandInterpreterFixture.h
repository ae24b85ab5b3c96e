#pragma once

#include "Automation/CommandInterpreter.h"
#include "IdleUpdateDriver.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItemAutostart.h"
#include "RecordingAppHost.h"
#include "ScopedEnv.h"
#include "TemporaryFolder.h"
#include "Updates/AppUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Words = std::vector<std::string>;

// Three saved cities with fixed IDs, so answers can be compared as whole texts.
namespace FixtureCities {
inline const std::string parisID = "A1A1A1A1-0000-4000-8000-00000000000A";
inline const std::string tokyoID = "B2B2B2B2-0000-4000-8000-00000000000B";
inline const std::string newYorkID = "C3C3C3C3-0000-4000-8000-00000000000C";

inline SavedZoneList zones() {
    const auto id = [](const std::string& text) { return QUuid(QString::fromStdString(text)); };
    return {
        {id(parisID), QStringLiteral("Europe/Paris"), std::nullopt, true},
        {id(tokyoID), QStringLiteral("Asia/Tokyo"), QStringLiteral("Home"), false},
        {id(newYorkID), QStringLiteral("America/New_York"), QStringLiteral(" Office "), false},
    };
}

inline PlistValue savedList() {
    return PlistValue::data(SavedZoneCoding::encode(zones()));
}
// What the store cannot read: it then starts in recovery.
inline PlistValue unreadableList() {
    return PlistValue::string(QStringLiteral("not a city list"));
}
} // namespace FixtureCities

// A login item that only ever reports "requires approval" and refuses every change: the state
// the XDG autostart entry never reaches.
class ApprovalPendingLoginItem final : public LoginItem {
public:
    Status status() const override { return Status::requiresApproval; }
    bool registerItem(QString*) override { return false; }
    bool unregisterItem(QString*) override { return false; }
    void openFolder(Workspace&) const override {}
};

// The interpreter over the real parts, each in the test's own folders: a store over a domain file,
// an updater that cannot start (its bundle names no update feed), a recording app host and an
// autostart entry in the folder.
class InterpreterFixture {
public:
    explicit InterpreterFixture(const PlistValue& savedList = FixtureCities::savedList(),
                                LoginItem* loginItem = nullptr) {
        QDir().mkpath(bundlePath() + QStringLiteral("/Contents"));
        writeInfoPlist();
        defaults = std::make_unique<DefaultsFile>(DefaultsFile::standardPath());
        defaults->set(QStringLiteral("quorvel.zones"), savedList);
        defaults->set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        store = std::make_unique<ZoneStore>(*defaults);
        updater = std::make_unique<AppUpdater>(*defaults, bundlePath(),
                                               std::make_unique<IdleUpdateDriver>());
        LoginItem& item = loginItem ? *loginItem : autostart;
        interpreter =
            std::make_unique<CommandInterpreter>(*store, *updater, host, item, bundlePath());
    }

    AgentResponse run(const Words& arguments) { return interpreter->execute(arguments); }

    QString path(const char* name) const { return QString::fromStdString(folder.file(name)); }
    QString bundlePath() const { return path("Fixture.app"); }
    QString autostartEntryPath() const {
        return path("config/autostart/dev.tessom.quorvel.desktop");
    }

    TemporaryFolder folder;
    ScopedEnv configHome{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnv dataHome{"XDG_DATA_HOME", folder.file("data")};
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", folder.file("runtime")};
    LoginItemAutostart autostart{autostartEntryPath(), QCoreApplication::applicationFilePath()};
    std::unique_ptr<DefaultsFile> defaults;
    std::unique_ptr<ZoneStore> store;
    std::unique_ptr<AppUpdater> updater;
    RecordingAppHost host;
    std::unique_ptr<CommandInterpreter> interpreter;

private:
    void writeInfoPlist() const {
        QFile info(bundlePath() + QStringLiteral("/Contents/Info.plist"));
        info.open(QIODevice::WriteOnly);
        info.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleShortVersionString</key><string>2.5.1</string>
</dict></plist>
)");
    }
};
