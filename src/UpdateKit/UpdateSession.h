#pragma once

#include "AppcastItem.h"
#include "StagedUpdate.h"
#include "StagingFolder.h"
#include "Transfer.h"
#include "UpdateChoice.h"
#include "UpdateConfiguration.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace UpdateKit {

class BackgroundWork;
class UserDriver;

// One run from reading the feed to installing (or to an end on the way), shown through the user
// driver. A session the user asked for shows every step, including "no update" and errors; a
// scheduled one stays silent until it has an update to offer, and leaves out a skipped version;
// when allowed, it downloads an installable update without asking and stages it instead. What the
// feed says is bounded before it is spent (UpdateLimits): an archive too large for the bound or
// for the free space beside the bundle is not downloaded at all.
// GUI thread; the network, signature check and unpacking run on worker threads. Destroying a
// session stops its worker, waits for it and removes what it had downloaded or unpacked.
class UpdateSession : public QObject {
    Q_OBJECT
public:
    UpdateSession(UpdateConfiguration configuration, UserDriver& driver, bool userInitiated,
                  QString skippedVersion, QObject* parent = nullptr);
    ~UpdateSession() override;

    // Makes this scheduled session download an installable update without showing anything and
    // stage it for the install at quit, unless its version is not higher than `stagedVersion`
    // (the update staged already; empty when there is none). Before start().
    void downloadSilently(QString stagedVersion);
    void start();

signals:
    // The feed was asked for (whatever came of it): the time of the last check.
    void checked();
    void versionSkipped(const QString& version);
    // The new bundle is in place and will start once this process has ended.
    void relaunchPending();
    // An update was staged without asking; the receiver owns its folder from now on.
    void staged(const StagedUpdate& update);
    // The session is over; nothing of it runs any more.
    void ended();

private:
    void feedArrived(const Transfer::Outcome& outcome, const QByteArray& bytes);
    void offer(const AppcastItem& item);
    void stage(const AppcastItem& item);
    void chosen(UpdateChoice choice);
    void download();
    std::optional<QString> sizeProblem(std::int64_t archiveBytes) const;
    void downloaded(const std::optional<QString>& error);
    void prepare();
    void prepared(const std::optional<QString>& error, const QString& bundlePath);
    void readyAnswered(UpdateChoice choice);
    void install();
    void fail(const QString& message);
    void cancel();
    void removeStagingFolder();
    void finish();
    // A reply for the driver that reaches this session only while it is alive and running.
    template <typename Function> auto guarded(Function function);

    UpdateConfiguration m_configuration;
    UserDriver& m_driver;
    bool m_userInitiated;
    QString m_skippedVersion;
    bool m_silent = false;
    QString m_stagedVersion;
    std::optional<AppcastItem> m_item;
    std::optional<StagingFolder> m_stagingFolder;
    QString m_newBundlePath;
    std::unique_ptr<BackgroundWork> m_work;
    // After the user chose to install, errors are shown also in a scheduled session.
    bool m_showsErrors;
    // Whether the driver was shown a step, and so has an interface to dismiss at the end.
    bool m_shown;
    bool m_over = false;
};

} // namespace UpdateKit
