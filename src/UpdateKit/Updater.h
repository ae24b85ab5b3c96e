#pragma once

#include "UpdateError.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

class Defaults;

namespace UpdateKit {

class StandardUserDriver;

// Checks for, downloads and installs updates of the application bundle, showing each step through
// its user driver. The two automatic switches live in the application's defaults domain.
class Updater : public QObject {
    Q_OBJECT
public:
    Updater(QString hostBundlePath, QString applicationBundlePath, StandardUserDriver& userDriver,
            Defaults& defaults, QObject* parent = nullptr);

    // Makes the updater ready; the error says why it cannot run. A second call does nothing.
    std::optional<UpdateError> start();

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    void setAutomaticallyChecksForUpdates(bool value);
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloadsUpdates; }
    void setAutomaticallyDownloadsUpdates(bool value);
    // Downloads may run on their own only while checks do.
    bool allowsAutomaticUpdates() const { return m_automaticallyChecksForUpdates; }
    const std::optional<QDateTime>& lastUpdateCheckDate() const { return m_lastUpdateCheckDate; }

    // A check the user asked for; does nothing while canCheckForUpdates() is false.
    void checkForUpdates();

    const QString& applicationBundlePath() const { return m_applicationBundlePath; }

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void allowsAutomaticUpdatesChanged();
    void lastUpdateCheckDateChanged();

private:
    bool storedSwitch(const char* key) const;
    void storeSwitch(const char* key, bool value);
    void setCanCheckForUpdates(bool value);
    void endSession();

    QString m_hostBundlePath;
    QString m_applicationBundlePath;
    StandardUserDriver& m_driver;
    Defaults& m_defaults;
    bool m_started = false;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    bool m_automaticallyDownloadsUpdates = false;
    std::optional<QDateTime> m_lastUpdateCheckDate;
};

} // namespace UpdateKit
