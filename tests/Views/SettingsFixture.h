#pragma once

#include "Automation/AgentControl.h"
#include "IdleUpdateDriver.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItem.h"
#include "RecordingAppHost.h"
#include "RecordingWorkspace.h"
#include "TemporaryFolder.h"
#include "TestBundle.h"
#include "TestDesktopSettings.h"
#include "Updates/AppUpdater.h"
#include "Views/SettingsView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A login item whose status and answers the test decides, for states this desktop never reports.
class ScriptedLoginItem : public LoginItem {
public:
    Status status() const override { return current; }
    bool registerItem(QString* error) override { return change(Status::enabled, error); }
    bool unregisterItem(QString* error) override { return change(Status::notRegistered, error); }
    void openFolder(Workspace& workspace) const override {
        workspace.openFolder(QStringLiteral("/autostart"));
    }

    Status current = Status::notRegistered;
    bool accepts = true;
    int changes = 0;

private:
    bool change(Status result, QString* error) {
        ++changes;
        if (!accepts) {
            if (error)
                *error = QStringLiteral("refused");
            return false;
        }
        current = result;
        return true;
    }
};

// The settings view over a real store in a temporary defaults file, a fixed clock
// (2024-03-10 20:09:30 UTC until a test moves it), a real updater over a temporary bundle and a
// channel controller without a channel directory.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        store = std::make_unique<ZoneStore>(defaults);
    }
    void TearDown() override {
        view.reset();
        agents.reset();
        updates.reset();
        QApplication::processEvents();
    }

    // A bundle whose Info.plist holds `info`; an update feed and key make the updater start.
    QString makeBundle(const PlistValue::Dictionary& info) {
        return TestBundle::make(folder.path(), info, "Quorvel.app");
    }
    static PlistValue::Dictionary feedInfo() { return TestBundle::feedEntries(); }

    void makeView(const PlistValue::Dictionary& bundleInfo = feedInfo()) {
        view.reset();
        bundle = makeBundle(bundleInfo);
        updates =
            std::make_unique<AppUpdater>(defaults, bundle, std::make_unique<IdleUpdateDriver>());
        agents =
            std::make_unique<AgentControl>(*store, *updates, host, environment(), std::nullopt);
        // As the app does: the controller holds the tab the settings window shows.
        host.onShowSettingsTab = [this](const QString& tab) { agents->setSettingsTab(tab); };
        openView();
    }
    // A new window content over the same store, updater and controller.
    void openView() {
        view.reset();
        view = std::make_unique<SettingsView>(*store, clock, *updates, *agents, environment(),
                                              nullptr, [this] { ++quitRequests; });
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
    }

    void showTab(const char* tag) {
        agents->setSettingsTab(QString::fromLatin1(tag));
        QApplication::processEvents();
    }

    template <typename Widget> Widget* find(const char* objectName) const {
        return view->findChild<Widget*>(QString::fromLatin1(objectName));
    }
    Environment environment() { return {bundle, login, desktop, workspace, locationSources}; }
    template <typename Widget> Widget* findByText(const QString& text) const {
        for (Widget* widget : view->findChildren<Widget*>())
            if (widget->text() == text)
                return widget;
        return nullptr;
    }

    TemporaryFolder folder;
    DefaultsFile defaults{QString::fromStdString(folder.file("domain.plist"))};
    // The clock reads `now` at every refresh, so a test advances it by assigning and refreshing.
    QDateTime now{QDate(2024, 3, 10), QTime(20, 9, 30), QTimeZone::utc()};
    Clock clock{[this] { return now; },
                [] { return *TimeZone::named(QStringLiteral("America/Los_Angeles")); }, nullptr};
    ScriptedLoginItem login;
    TestDesktopSettings desktop;
    RecordingWorkspace workspace;
    // The location service the settings are handed; none unless a test sets one.
    LocationSource::Factory locationSources;
    QString bundle;
    std::unique_ptr<ZoneStore> store;
    std::unique_ptr<AppUpdater> updates;
    RecordingAppHost host;
    std::unique_ptr<AgentControl> agents;
    std::unique_ptr<SettingsView> view;
    int quitRequests = 0;
};
