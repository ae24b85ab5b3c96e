#pragma once

#include "StagedUpdate.h"
#include "UpdateConfiguration.h"
#include "UpdateError.h"
#include "UpdateLimits.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

class Defaults;

namespace UpdateKit {

class UserDriver;
class UpdateSession;

// Checks for, downloads and installs updates of the application bundle, showing each step through
// its user driver. GUI thread; the driver and the defaults domain must outlive it.
//
// The bundle's Info.plist names the feed (UKFeedURL, HTTPS or a loopback address) and the Ed25519
// public key that signs the archives (UKPublicEDKey, base64). The switches, the last check time,
// the next scheduled check and a skipped version live in the application's defaults domain under
// keys starting with "UK". While automatic checks are on, one check runs a day, the first a day
// after they were switched on; while they are off, no timer runs at all.
//
// With automatic downloads on as well, a scheduled check that finds an installable update
// downloads, verifies and unpacks it beside the bundle without showing anything, and the new
// bundle takes the old one's place when the application quits (QCoreApplication::aboutToQuit),
// without a relaunch. At most one update is staged: a newer one replaces it, and a check the user
// asks for or switching the downloads off discards it. At the quit it is checked once more before
// it is installed (StagedUpdate::install); what fails the check is discarded with one log line.
//
// Destroying the updater ends a running session and waits for its worker thread, and removes what
// it had downloaded; destroy it before the application object.
class Updater : public QObject {
    Q_OBJECT
public:
    Updater(QString hostBundlePath, QString applicationBundlePath, UserDriver& userDriver,
            Defaults& defaults, QObject* parent = nullptr);
    ~Updater() override;

    // Makes the updater ready: removes what an earlier install left beside the bundle (only what no
    // running process holds), then reads the feed settings. The error says why it cannot run. A
    // second call does nothing.
    std::optional<UpdateError> start();

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    void setAutomaticallyChecksForUpdates(bool value);
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloadsUpdates; }
    void setAutomaticallyDownloadsUpdates(bool value);
    // Downloads may run on their own only while checks do.
    bool allowsAutomaticUpdates() const { return m_automaticallyChecksForUpdates; }
    const std::optional<QDateTime>& lastUpdateCheckDate() const { return m_lastUpdateCheckDate; }
    // When the next scheduled check is due; none while automatic checks are off or not started.
    std::optional<QDateTime> nextScheduledCheck() const;

    // A check the user asked for; does nothing while canCheckForUpdates() is false. It discards
    // an update staged for the quit and offers what the feed has, as without automatic downloads.
    void checkForUpdates();

    // Puts a staged update in place of the bundle, once; what happens when the application quits.
    // Nothing when no update is staged.
    void installStagedUpdate();

    // The bounds and deadlines of the sessions that start from now on (UpdateLimits::standard()
    // unless set).
    void setLimits(const UpdateLimits& limits) { m_limits = limits; }
    // The time between scheduled checks (a day unless set); counts from the next check on.
    void setUpdateCheckInterval(std::chrono::seconds interval) { m_updateCheckInterval = interval; }

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void allowsAutomaticUpdatesChanged();
    void lastUpdateCheckDateChanged();
    // The new version is in place and starts when this process ends; the application quits now.
    void willRelaunchApplication();
    // An update of that version is staged and will be installed when the application quits.
    void willInstallUpdateOnQuit(const QString& version);

private:
    std::optional<UpdateError> readConfiguration();
    bool storedSwitch(const char* key) const;
    void storeSwitch(const char* key, bool value);
    void setCanCheckForUpdates(bool value);
    void runSession(bool userInitiated);
    void recordCheck();
    void schedule(std::optional<QDateTime> due);
    void scheduledCheckDue();
    QDateTime nextCheckFromNow() const;
    bool downloadsAutomatically() const;
    void keepStagedUpdate(const StagedUpdate& update);
    void discardStagedUpdate();

    QString m_hostBundlePath;
    QString m_applicationBundlePath;
    UserDriver& m_driver;
    Defaults& m_defaults;
    std::optional<UpdateConfiguration> m_configuration;
    QPointer<UpdateSession> m_session;
    QTimer m_scheduleTimer;
    UpdateLimits m_limits = UpdateLimits::standard();
    std::chrono::seconds m_updateCheckInterval{24 * 60 * 60};
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    bool m_automaticallyDownloadsUpdates = false;
    std::optional<QDateTime> m_lastUpdateCheckDate;
    std::optional<StagedUpdate> m_stagedUpdate;
};

} // namespace UpdateKit
