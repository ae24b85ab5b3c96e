/*
 * Keeps the update switches, times and skipped version in the defaults domain, and runs one
 * UpdateSession at a time for user checks and timed checks. start reads the configuration once and
 * arms the schedule. runSession gives each session the current limits and wires its signals to the
 * stored skipped version, the last check time and the staged update. It also deletes the session
 * once it ends. A staged update waits for aboutToQuit to install it. It is discarded when the
 * switches turn it off, when a user check begins, or when the updater is destroyed.
 */
#include "Updater.h"

#include "BundleReplacement.h"
#include "Platform/BundleInfo.h"
#include "Platform/Defaults.h"
#include "StagingFolder.h"
#include "TransportPolicy.h"
#include "UpdateLog.h"
#include "UpdateSession.h"
#include "UserDriver.h"

#include <QCoreApplication>
#include <utility>

namespace UpdateKit {

namespace {
// In the defaults domain, switches are stored as booleans, times as dates and the skipped version
// as a string.
constexpr const char* automaticChecksKey = "UKAutomaticallyChecksForUpdates";
constexpr const char* automaticDownloadsKey = "UKAutomaticallyDownloadsUpdates";
constexpr const char* lastCheckTimeKey = "UKLastCheckTime";
constexpr const char* nextCheckTimeKey = "UKNextCheckTime";
constexpr const char* skippedVersionKey = "UKSkippedVersion";
} // namespace

Updater::Updater(QString hostBundlePath, QString applicationBundlePath, UserDriver& userDriver,
                 Defaults& defaults, QObject* parent)
    : QObject(parent), m_hostBundlePath(std::move(hostBundlePath)),
      m_applicationBundlePath(std::move(applicationBundlePath)), m_driver(userDriver),
      m_defaults(defaults) {
    // A missing or non-boolean value reads as off.
    m_automaticallyChecksForUpdates = storedSwitch(automaticChecksKey);
    m_automaticallyDownloadsUpdates = storedSwitch(automaticDownloadsKey);
    const auto lastCheck = m_defaults.object(QString::fromLatin1(lastCheckTimeKey));
    // A stored value of any other type is ignored and leaves no last check date.
    if (lastCheck && lastCheck->type() == PlistValue::Type::date)
        m_lastUpdateCheckDate = lastCheck->toDate();
    m_scheduleTimer.setSingleShot(true);
    m_scheduleTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_scheduleTimer, &QTimer::timeout, this, &Updater::scheduledCheckDue);
    // Without an application object, no install at quit is connected, and a staged update is only
    // discarded by the destructor.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &Updater::installStagedUpdate);
}

Updater::~Updater() {
    // Deleting the session runs its destructor, which stops its worker and removes its staging
    // folder, before the staged update is discarded.
    delete m_session.data();
    // Not installed by now, so not wanted: removed here rather than left to the next start.
    discardStagedUpdate();
}

std::optional<UpdateError> Updater::start() {
    // Once a configuration exists, a second start does nothing. A failed start leaves none, so
    // start can be tried again.
    if (m_configuration)
        return std::nullopt;
    // Clears abandoned staging folders beside the application bundle before any session can make a
    // new one.
    StagingFolder::removeAbandoned(m_applicationBundlePath);
    if (auto error = readConfiguration())
        return error;
    setCanCheckForUpdates(true);
    if (m_automaticallyChecksForUpdates) {
        const auto stored = m_defaults.object(QString::fromLatin1(nextCheckTimeKey));
        // A stored due time carries over across launches, and schedule clamps an overdue one to
        // fire at once. With none stored, the next check is one interval from now.
        schedule(stored && stored->type() == PlistValue::Type::date ? stored->toDate()
                                                                    : nextCheckFromNow());
    }
    return std::nullopt;
}

std::optional<UpdateError> Updater::readConfiguration() {
    const auto info = BundleInfo::read(m_hostBundlePath);
    // Both keys must be text in the host bundle's Info.plist. The identifier and version are read
    // from the application bundle instead.
    if (!info.hasText("UKFeedURL") || !info.hasText("UKPublicEDKey"))
        return UpdateError{tr("No update feed is configured for this app.")};
    const QUrl feed(info.text("UKFeedURL"), QUrl::StrictMode);
    if (!TransportPolicy::allows(feed))
        return UpdateError{tr("The update feed must be an HTTPS address.")};
    const auto key = ArchiveSignature::publicKey(info.text("UKPublicEDKey"));
    if (!key)
        return UpdateError{tr("The update signing key in Info.plist is not valid.")};
    // An application bundle that cannot be replaced is refused here at start rather than after a
    // download.
    if (auto problem = BundleReplacement::writabilityProblem(m_applicationBundlePath))
        return UpdateError{*problem};
    const auto application = BundleInfo::read(m_applicationBundlePath);
    m_configuration = UpdateConfiguration{m_applicationBundlePath,
                                          m_hostBundlePath,
                                          application.identifier(),
                                          application.version(),
                                          feed,
                                          *key,
                                          // runSession gives each session the limits set by then.
                                          {}};
    return std::nullopt;
}

// Nothing is reported unless the timer is running, even when a due time is still stored.
std::optional<QDateTime> Updater::nextScheduledCheck() const {
    if (!m_scheduleTimer.isActive())
        return std::nullopt;
    const auto stored = m_defaults.object(QString::fromLatin1(nextCheckTimeKey));
    return stored ? std::optional<QDateTime>(stored->toDate()) : std::nullopt;
}

void Updater::setAutomaticallyChecksForUpdates(bool value) {
    // The switch is stored even when unchanged; the rest runs only on a change.
    const bool changed = value != m_automaticallyChecksForUpdates;
    m_automaticallyChecksForUpdates = value;
    storeSwitch(automaticChecksKey, value);
    if (!changed)
        return;
    if (!value)
        discardStagedUpdate();
    // Before start there is no configuration and the timer stays unarmed; start reads the stored
    // switch instead.
    if (m_configuration)
        schedule(value ? std::optional(nextCheckFromNow()) : std::nullopt);
    emit automaticallyChecksForUpdatesChanged();
    emit allowsAutomaticUpdatesChanged();
}

void Updater::setAutomaticallyDownloadsUpdates(bool value) {
    const bool changed = value != m_automaticallyDownloadsUpdates;
    m_automaticallyDownloadsUpdates = value;
    storeSwitch(automaticDownloadsKey, value);
    if (!changed)
        return;
    // Turning downloads off removes an update already staged, so it is not installed at quit.
    if (!value)
        discardStagedUpdate();
    emit automaticallyDownloadsUpdatesChanged();
}

void Updater::checkForUpdates() {
    // This is false while a session runs, so a request made then is dropped.
    if (!m_canCheckForUpdates)
        return;
    // The user decides about what the feed offers now; a second copy beside it would be stale.
    discardStagedUpdate();
    runSession(true);
}

void Updater::installStagedUpdate() {
    if (!m_stagedUpdate)
        return;
    // The member is cleared first, so a later aboutToQuit or the destructor leaves the installed
    // folder alone.
    const StagedUpdate update = *std::exchange(m_stagedUpdate, std::nullopt);
    // A failure is only logged here.
    if (auto failed = update.install(m_applicationBundlePath))
        qCWarning(updatesLog, "Update: %s", qUtf8Printable(*failed));
}

bool Updater::downloadsAutomatically() const {
    return allowsAutomaticUpdates() && m_automaticallyDownloadsUpdates;
}

void Updater::keepStagedUpdate(const StagedUpdate& update) {
    // The switches may have changed while it was being downloaded.
    if (!downloadsAutomatically())
        return update.discard();
    // The new staging replaces the older one; downloadSilently already limited the session to a
    // higher version.
    discardStagedUpdate();
    m_stagedUpdate = update;
    qCInfo(updatesLog, "Update: version %s is ready and will be installed when the app quits.",
           qUtf8Printable(update.version));
    emit willInstallUpdateOnQuit(update.version);
}

void Updater::discardStagedUpdate() {
    if (m_stagedUpdate)
        std::exchange(m_stagedUpdate, std::nullopt)->discard();
}

void Updater::runSession(bool userInitiated) {
    setCanCheckForUpdates(false);
    // Limits set since start apply from the next session on. The session takes its own copy of the
    // configuration.
    m_configuration->limits = m_limits;
    const auto skipped = m_defaults.object(QString::fromLatin1(skippedVersionKey));
    auto* session =
        new UpdateSession(*m_configuration, m_driver, userInitiated,
                          skipped && skipped->isString() ? skipped->toString() : QString(), this);
    m_session = session;
    // Only a scheduled session downloads silently. It is told the staged version so that it
    // fetches only something newer.
    if (!userInitiated && downloadsAutomatically())
        session->downloadSilently(m_stagedUpdate ? m_stagedUpdate->version : QString());
    connect(session, &UpdateSession::staged, this, &Updater::keepStagedUpdate);
    connect(session, &UpdateSession::checked, this, &Updater::recordCheck);
    connect(session, &UpdateSession::versionSkipped, this, [this](const QString& version) {
        m_defaults.set(QString::fromLatin1(skippedVersionKey), PlistValue::string(version));
    });
    connect(session, &UpdateSession::relaunchPending, this, [this] {
        emit willRelaunchApplication();
        QCoreApplication::quit();
    });
    connect(session, &UpdateSession::ended, this, [this, session] {
        // deleteLater is used because ended is emitted from inside the session's own member call.
        session->deleteLater();
        // Checks are allowed again only here, which keeps sessions to one at a time.
        setCanCheckForUpdates(true);
    });
    session->start();
}

void Updater::recordCheck() {
    m_lastUpdateCheckDate = QDateTime::currentDateTimeUtc();
    emit lastUpdateCheckDateChanged();
    // Stored once the step that follows the check is on screen: the domain's write waits for the
    // disk, and the offer should not.
    QMetaObject::invokeMethod(
        this,
        [this, checked = *m_lastUpdateCheckDate] {
            m_defaults.set(QString::fromLatin1(lastCheckTimeKey), PlistValue::date(checked));
        },
        Qt::QueuedConnection);
}

// Each scheduled due time is stored, so it outlasts a quit. With no due time, the stored one is
// removed and the timer stays stopped.
void Updater::schedule(std::optional<QDateTime> due) {
    m_scheduleTimer.stop();
    if (!due) {
        m_defaults.remove(QString::fromLatin1(nextCheckTimeKey));
        return;
    }
    m_defaults.set(QString::fromLatin1(nextCheckTimeKey), PlistValue::date(*due));
    // A due time in the past gives a negative msecsTo, which is clamped to 0. For example, a check
    // due five minutes ago waits 0 ms and fires at once.
    const qint64 wait = std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(*due));
    m_scheduleTimer.start(std::chrono::milliseconds(wait));
}

QDateTime Updater::nextCheckFromNow() const {
    return QDateTime::currentDateTimeUtc().addSecs(m_updateCheckInterval.count());
}

void Updater::scheduledCheckDue() {
    // The next check is armed before this one runs, so the schedule continues whatever the session
    // does.
    schedule(nextCheckFromNow());
    // A check that is already running (the user's) counts as today's.
    if (m_canCheckForUpdates)
        runSession(false);
}

bool Updater::storedSwitch(const char* key) const {
    const auto value = m_defaults.object(QString::fromLatin1(key));
    return value && value->isBoolean() && value->toBoolean();
}

void Updater::storeSwitch(const char* key, bool value) {
    m_defaults.set(QString::fromLatin1(key), PlistValue::boolean(value));
}

void Updater::setCanCheckForUpdates(bool value) {
    // The signal goes out only on a real change.
    if (value == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged();
}

} // namespace UpdateKit
