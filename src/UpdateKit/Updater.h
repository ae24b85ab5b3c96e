#pragma once

#include "UpdateConfiguration.h"
#include "UpdateError.h"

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
class Updater : public QObject {
    Q_OBJECT
public:
    Updater(QString hostBundlePath, QString applicationBundlePath, UserDriver& userDriver,
            Defaults& defaults, QObject* parent = nullptr);
    ~Updater() override;

    // Makes the updater ready: removes what an earlier install left beside the bundle, then reads
    // the feed settings. The error says why it cannot run. A second call does nothing.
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

    // A check the user asked for; does nothing while canCheckForUpdates() is false.
    void checkForUpdates();

    const QString& applicationBundlePath() const { return m_applicationBundlePath; }
    // How long a connection may stay silent before it fails (30 s unless set).
    void setStallTimeout(std::chrono::seconds timeout) { m_stallTimeout = timeout; }

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void allowsAutomaticUpdatesChanged();
    void lastUpdateCheckDateChanged();
    // The new version is in place and starts when this process ends; the application quits now.
    void willRelaunchApplication();

private:
    std::optional<UpdateError> readConfiguration();
    bool storedSwitch(const char* key) const;
    void storeSwitch(const char* key, bool value);
    void setCanCheckForUpdates(bool value);
    void runSession(bool userInitiated);
    void recordCheck();
    void schedule(std::optional<QDateTime> due);
    void scheduledCheckDue();

    QString m_hostBundlePath;
    QString m_applicationBundlePath;
    UserDriver& m_driver;
    Defaults& m_defaults;
    std::optional<UpdateConfiguration> m_configuration;
    QPointer<UpdateSession> m_session;
    QTimer m_scheduleTimer;
    std::chrono::seconds m_stallTimeout{30};
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    bool m_automaticallyDownloadsUpdates = false;
    std::optional<QDateTime> m_lastUpdateCheckDate;
};

} // namespace UpdateKit
