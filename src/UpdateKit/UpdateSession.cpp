/*
 * Drives one update session as a chain of steps on the GUI thread. start reads the feed on a
 * worker, and feedArrived picks an item and either offers it or stages it silently. download
 * writes the archive into a staging folder beside the bundle, and prepare verifies and unpacks it.
 * The session then hands the folder over through staged or, once the user agrees, exchanges the
 * bundles and relaunches. Each step replaces m_work, and worker results come back through shared
 * objects. Every ending goes through finish, which sets m_over; guarded replies and progress calls
 * check m_over.
 */
#include "UpdateSession.h"

#include "Appcast.h"
#include "BackgroundWork.h"
#include "BundleReplacement.h"
#include "Platform/BundleInfo.h"
#include "Relauncher.h"
#include "SizeText.h"
#include "UpdateBackendModule.h"
#include "UpdateLog.h"
#include "UpdatePreparation.h"
#include "UserDriver.h"
#include "VersionComparator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <sys/statvfs.h>

namespace UpdateKit {

namespace {

// A worker's result, shared by the worker that writes it and the hand-over that reads it.
struct TransferResult {
    // The worker lambda writes this and the completion lambda reads it. Both capture it through a
    // shared_ptr, so it lives as long as either needs it.
    Transfer::Outcome outcome;
    QByteArray bytes;
};

// The archive has a fixed name inside the staging folder: download writes it and prepare reads it
// back from the same path.
QString archivePath(const StagingFolder& stagingFolder) {
    return stagingFolder.path() + QStringLiteral("/archive");
}

// This relative name builds the unpack path in prepare and forms the staged bundle's relative path
// in prepared.
QString unpackFolderName() {
    return QStringLiteral("unpacked");
}

QString dataSize(std::int64_t bytes) {
    // The size is shown with zero decimals in IEC units, so 1048576 bytes reads as 1 MiB.
    return QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeIecFormat);
}

// The bytes free for this user on the file system of `folder`; nothing when it cannot be told.
std::optional<std::int64_t> freeSpace(const QString& folder) {
    struct statvfs space {};
    if (::statvfs(QFile::encodeName(folder).constData(), &space) != 0)
        return std::nullopt;
    // f_bavail counts blocks free to unprivileged users and f_frsize is the block size. Both are
    // widened to 64 bits before multiplying, so large volumes do not overflow.
    return static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize);
}

// Runs the transfer with the backend of the bundle at `bundlePath`; a backend that cannot be
// loaded fails it with the reason.
Transfer::Outcome runTransfer(const QString& bundlePath, const Transfer& transfer,
                              const Transfer::Sink& sink, const Transfer::Progress& progress,
                              CancelFlag& cancelled) {
    // The backend is loaded from the host bundle on each call, inside the worker.
    const auto loaded = UpdateBackendModule::load(bundlePath);
    // A failed load becomes a failed transfer carrying the load's error text, so callers handle
    // both alike.
    if (!loaded.backend)
        return {loaded.error, false};
    return loaded.backend->transfer(transfer, sink, progress, cancelled);
}

} // namespace

// Only a session the user asked for shows errors and counts as shown from the start. A scheduled
// one gains these later in chosen and offer.
UpdateSession::UpdateSession(UpdateConfiguration configuration, UserDriver& driver,
                             bool userInitiated, QString skippedVersion, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_driver(driver),
      m_userInitiated(userInitiated), m_skippedVersion(std::move(skippedVersion)),
      m_showsErrors(userInitiated), m_shown(userInitiated) {}

UpdateSession::~UpdateSession() {
    // The worker ends first, so nothing writes into the folder while it goes.
    m_work.reset();
    removeStagingFolder();
}

// Wraps a member function in a callback holding a QPointer. A reply arriving after the session was
// destroyed or finished then does nothing.
template <typename Function> auto UpdateSession::guarded(Function function) {
    return [self = QPointer<UpdateSession>(this), function](auto&&... arguments) {
        if (self && !self->m_over)
            (self->*function)(std::forward<decltype(arguments)>(arguments)...);
    };
}

void UpdateSession::downloadSilently(QString stagedVersion) {
    // A user-initiated session never downloads silently, even when asked, so its update is always
    // offered.
    m_silent = !m_userInitiated;
    m_stagedVersion = std::move(stagedVersion);
}

void UpdateSession::start() {
    const UpdateLimits& limits = m_configuration.limits;
    // The feed is capped at Appcast::maximumSize and bounded by both the stall timeout and the
    // overall feed deadline.
    const Transfer transfer{m_configuration.feedURL, Appcast::maximumSize, std::nullopt,
                            limits.stallTimeout, limits.feedDeadline};
    auto result = std::make_shared<TransferResult>();
    m_work = std::make_unique<BackgroundWork>();
    m_work->start(
        [host = m_configuration.hostBundlePath, transfer, result](CancelFlag& cancelled) {
            result->outcome = runTransfer(
                host, transfer,
                [result](const char* data, std::size_t size) {
                    // The sink accepts every chunk, so the whole feed is gathered in memory.
                    result->bytes.append(data, static_cast<qsizetype>(size));
                    return true;
                },
                nullptr, cancelled);
        },
        [this, result] {
            // A cancelled transfer reports nothing, because the cancel that raised the flag has
            // already ended the session.
            if (!result->outcome.cancelled)
                feedArrived(result->outcome, result->bytes);
        });
    // Each step is shown once its work runs, so that a cancel from inside the step stops it.
    if (m_userInitiated)
        m_driver.showUserInitiatedUpdateCheck(guarded(&UpdateSession::cancel));
    else
        m_driver.backgroundSessionStarted(guarded(&UpdateSession::cancel));
}

void UpdateSession::feedArrived(const Transfer::Outcome& outcome, const QByteArray& bytes) {
    // This is emitted before any failure check, so even a feed that failed to load counts as a
    // check.
    emit checked();
    if (outcome.tooLarge)
        return fail(tr("The update feed is larger than %1, more than a feed may hold; it was not "
                       "read.")
                        .arg(dataSize(Appcast::maximumSize)));
    if (outcome.error)
        return fail(tr("The update feed could not be loaded. %1").arg(*outcome.error));
    const Appcast feed = Appcast::parse(bytes);
    if (feed.error())
        return fail(*feed.error());
    const auto item =
        feed.bestItem(m_configuration.version, m_userInitiated ? QString() : m_skippedVersion);
    // Only a silent session with an installable item stages it. Information-only items are offered
    // even in a silent session.
    if (item && m_silent && !item->isInformationOnlyUpdate)
        return stage(*item);
    if (item)
        return offer(*item);
    // A scheduled session with nothing to offer ends without showing anything.
    if (!m_userInitiated)
        return finish();
    const QPointer<UpdateSession> self(this);
    // The session ends only after the user dismisses the notice. The QPointer covers a session
    // destroyed in the meantime.
    m_driver.showUpdateNotFound({tr("You have the newest version. No update is available.")},
                                [self] {
                                    if (self)
                                        self->finish();
                                });
}

void UpdateSession::offer(const AppcastItem& item) {
    m_item = item;
    // From here on, finish dismisses the driver's interface, even in a scheduled session.
    m_shown = true;
    m_driver.showUpdateFound(item, {UserUpdateState::Stage::notDownloaded, m_userInitiated},
                             guarded(&UpdateSession::chosen));
}

void UpdateSession::stage(const AppcastItem& item) {
    // With 2.1 already staged, a feed item of 2.1 or 2.0 ends the session without downloading,
    // while 2.2 is downloaded and will replace it.
    if (!m_stagedVersion.isEmpty() &&
        VersionComparator::compare(item.versionString, m_stagedVersion) <= 0)
        return finish();
    m_item = item;
    download();
}

void UpdateSession::chosen(UpdateChoice choice) {
    // Choosing install on an information-only item falls through to finish like a dismissal. After
    // a real install choice, errors are shown even in a scheduled session.
    if (choice == UpdateChoice::install && !m_item->isInformationOnlyUpdate) {
        m_showsErrors = true;
        return download();
    }
    // The skip is only emitted here; storing it is up to the receiver of versionSkipped.
    if (choice == UpdateChoice::skip)
        emit versionSkipped(m_item->versionString);
    finish();
}

void UpdateSession::download() {
    // Both refusals come before the staging folder is made, so a refused download leaves nothing
    // on disk.
    if (auto problem = BundleReplacement::writabilityProblem(m_configuration.bundlePath))
        return fail(*problem);
    if (auto problem = sizeProblem(m_item->enclosureLength))
        return fail(*problem);
    m_stagingFolder = StagingFolder::make(m_configuration.bundlePath);
    if (!m_stagingFolder)
        return fail(
            tr("No room could be made for the update beside %1.").arg(m_configuration.bundlePath));
    const UpdateLimits& limits = m_configuration.limits;
    const std::int64_t length = m_item->enclosureLength;
    // The declared length fills both size fields, and the overall deadline is derived from it
    // through archiveDeadline.
    const Transfer transfer{m_item->enclosureURL, length, length, limits.stallTimeout,
                            limits.archiveDeadline(length)};
    // The file is opened on the GUI thread and shared with the worker, which writes, flushes and
    // closes it.
    auto file = std::make_shared<QFile>(archivePath(*m_stagingFolder));
    if (!file->open(QIODevice::WriteOnly))
        return fail(tr("The update could not be saved beside %1.").arg(m_configuration.bundlePath));
    auto result = std::make_shared<TransferResult>();
    const QPointer<UpdateSession> self(this);
    Transfer::Progress progress;
    // A silent session passes no progress callback, so the driver never hears of the download.
    if (!m_silent)
        progress = [self](std::int64_t received, std::int64_t total) {
            // Progress arrives on the worker thread. It is posted to the application object so the
            // driver is called on the GUI thread, and only while the session lives and is not
            // over.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [=] {
                if (self && !self->m_over)
                    self->m_driver.showDownloadProgress(received, total);
            });
        };
    m_work = std::make_unique<BackgroundWork>();
    m_work->start(
        [host = m_configuration.hostBundlePath, transfer, result, file,
         progress](CancelFlag& cancelled) {
            result->outcome = runTransfer(
                host, transfer,
                [file](const char* data, std::size_t size) {
                    // A short write makes the sink report failure to the transfer.
                    return file->write(data, static_cast<qint64>(size)) ==
                           static_cast<qint64>(size);
                },
                progress, cancelled);
            // A failed flush sets the save message as the error, even after a transfer that
            // succeeded.
            if (!file->flush())
                result->outcome.error = tr("The update could not be saved.");
            file->close();
        },
        [this, result] {
            if (!result->outcome.cancelled)
                downloaded(result->outcome.error);
        });
    if (!m_silent)
        m_driver.showDownloadInitiated(guarded(&UpdateSession::cancel));
}

// Two checks run in turn: the declared length against the archive bound, then free space on the
// bundle folder's volume against requiredFreeSpace. When the free space cannot be read, the second
// check is passed over.
std::optional<QString> UpdateSession::sizeProblem(std::int64_t archiveBytes) const {
    const UpdateLimits& limits = m_configuration.limits;
    if (archiveBytes > limits.maximumArchiveBytes) {
        const auto [size, bound] = SizeText::distinct(archiveBytes, limits.maximumArchiveBytes);
        return tr("The update is %1, larger than the %2 this app accepts; it was not downloaded.")
            .arg(size, bound);
    }
    const QString folder = QFileInfo(m_configuration.bundlePath).absolutePath();
    const std::int64_t needed = limits.requiredFreeSpace(archiveBytes);
    const auto free = freeSpace(folder);
    if (free && *free < needed) {
        const auto [neededText, freeText] = SizeText::distinct(needed, *free);
        return tr("The update needs %1 of free space in %2, but only %3 are free; it was not "
                  "downloaded.")
            .arg(neededText, folder, freeText);
    }
    return std::nullopt;
}

void UpdateSession::downloaded(const std::optional<QString>& error) {
    if (error)
        return fail(*error);
    prepare();
    if (!m_silent)
        m_driver.showDownloadDidStartExtractingUpdate();
}

void UpdateSession::prepare() {
    // The unpack folder sits inside the staging folder beside the archive, so removing the staging
    // folder removes both.
    const QString unpackFolder = m_stagingFolder->path() + QLatin1Char('/') + unpackFolderName();
    QDir().mkdir(unpackFolder);
    // The preparation is copied into the worker, so the worker reads no session state.
    const UpdatePreparation preparation{archivePath(*m_stagingFolder), m_item->edSignature,
                                        m_configuration.publicKey,     unpackFolder,
                                        m_configuration.identifier,    m_configuration.version,
                                        m_item->versionString,         m_configuration.limits};
    auto outcome = std::make_shared<UpdatePreparation::Outcome>();
    m_work = std::make_unique<BackgroundWork>();
    m_work->start(
        [host = m_configuration.hostBundlePath, preparation, outcome](CancelFlag& cancelled) {
            const auto loaded = UpdateBackendModule::load(host);
            *outcome = loaded.backend ? preparation.run(*loaded.backend, cancelled)
                                      : UpdatePreparation::Outcome{loaded.error, {}};
        },
        [this, outcome] { prepared(outcome->error, outcome->bundlePath); });
}

void UpdateSession::prepared(const std::optional<QString>& error, const QString& bundlePath) {
    if (error)
        return fail(*error);
    if (m_silent) {
        // The bundle path is made relative, for example unpacked/App.app, so it stays valid inside
        // the folder the receiver takes over.
        const QString bundle =
            unpackFolderName() + QLatin1Char('/') + QFileInfo(bundlePath).fileName();
        // std::exchange empties m_stagingFolder, so the finish below does not remove the folder
        // just handed over.
        emit staged({*std::exchange(m_stagingFolder, std::nullopt), bundle,
                     m_configuration.identifier, m_item->versionString});
        return finish();
    }
    // Kept for install, which swaps it with the running bundle.
    m_newBundlePath = bundlePath;
    m_driver.showReadyToInstallAndRelaunch(guarded(&UpdateSession::readyAnswered));
}

void UpdateSession::readyAnswered(UpdateChoice choice) {
    if (choice == UpdateChoice::install)
        return install();
    finish();
}

void UpdateSession::install() {
    const QString bundlePath = m_configuration.bundlePath;
    // exchange swaps the two locations. Afterwards bundlePath holds the new bundle, whose
    // Info.plist names the executable to start.
    if (auto failed = BundleReplacement::exchange(m_newBundlePath, bundlePath))
        return fail(*failed);
    const QString executable =
        bundlePath + QStringLiteral("/Contents/MacOS/") + BundleInfo::read(bundlePath).executable();
    // The relaunched program receives this process's arguments without the program path itself.
    if (auto failed = Relauncher::afterExit(executable, QCoreApplication::arguments().mid(1))) {
        // Back as it was: the old bundle keeps running and stays in place.
        BundleReplacement::exchange(m_newBundlePath, bundlePath);
        return fail(*failed);
    }
    // The staging folder now holds the old bundle; the new version removes it once it runs.
    m_stagingFolder.reset();
    // m_over is set without calling finish, so ended is not emitted and the driver is not
    // dismissed. Later guarded replies are ignored.
    m_over = true;
    emit relaunchPending();
}

void UpdateSession::fail(const QString& message) {
    if (!m_showsErrors) {
        // Nobody asked for this session, so its end is told to the log, not to the user.
        qCWarning(updatesLog, "Update: %s", qUtf8Printable(message));
        return finish();
    }
    // Nothing of a refused update stays behind while its error is on screen.
    removeStagingFolder();
    const QPointer<UpdateSession> self(this);
    // The session ends only once the user has dismissed the error.
    m_driver.showUpdaterError({message}, [self] {
        if (self)
            self->finish();
    });
}

void UpdateSession::cancel() {
    // Raising the worker's flag first lets the transfer or unpacking stop before finish drops the
    // worker.
    if (m_work)
        m_work->cancel();
    finish();
}

void UpdateSession::removeStagingFolder() {
    // The member is cleared before remove, so a second call, as from finish and then the
    // destructor, does nothing.
    if (m_stagingFolder)
        std::exchange(m_stagingFolder, std::nullopt)->remove();
}

void UpdateSession::finish() {
    // Later calls, such as from an error dialog dismissed after a cancel, return here, so ended is
    // emitted at most once.
    if (m_over)
        return;
    m_over = true;
    // The worker is released before its folder is removed, in the same order as the destructor.
    m_work.reset();
    removeStagingFolder();
    // This pairs with backgroundSessionStarted in start, which only scheduled sessions call.
    if (!m_userInitiated)
        m_driver.backgroundSessionEnded();
    if (m_shown)
        m_driver.dismissUpdateInstallation();
    emit ended();
}

} // namespace UpdateKit
