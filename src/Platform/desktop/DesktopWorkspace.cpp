#include "DesktopWorkspace.h"

#include "Platform/DesktopEntryFile.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <utility>

namespace {

constexpr std::chrono::milliseconds queryTimeout{5000};
// Activating a file manager can take a moment; a stuck one must not keep the folder from opening
// for long.
constexpr int fileManagerTimeoutMsecs = 5000;

// `done` for the first of several outcomes, whichever comes first; the later ones are not told.
Workspace::Done once(Workspace::Done done) {
    auto pending = std::make_shared<Workspace::Done>(std::move(done));
    return [pending](bool happened) {
        if (const Workspace::Done told = std::exchange(*pending, nullptr))
            told(happened);
    };
}

QProcess* desktopProgram(QObject* owner) {
    auto* process = new QProcess(owner);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    return process;
}

// The types whose handler would take the link: a file's type and the types it derives from, or
// the link's scheme.
QStringList handlerTypes(const QUrl& url) {
    if (!url.isLocalFile())
        return {QStringLiteral("x-scheme-handler/") + url.scheme()};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(url.toLocalFile());
    return QStringList{type.name()} + type.allAncestors();
}

// Where the entry of a desktop file id may lie below an applications folder: "a-b.desktop" is
// also "a/b.desktop" in a subfolder.
QStringList entryPaths(const QString& desktopId) {
    QStringList paths{desktopId};
    for (qsizetype at = desktopId.indexOf(QLatin1Char('-')); at > 0;
         at = desktopId.indexOf(QLatin1Char('-'), at + 1))
        paths << desktopId.left(at) + QLatin1Char('/') + desktopId.mid(at + 1);
    return paths;
}

// A handler xdg-mime names counts only when its entry and its program are there: otherwise
// xdg-open hands the link to whatever else it finds, such as a picker.
bool handlerInstalled(const QString& desktopId) {
    for (const QString& path : entryPaths(desktopId)) {
        const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, path);
        if (!entry.isEmpty()) {
            const std::optional<DesktopEntryFile> file = DesktopEntryFile::read(entry);
            return file && file->programInstalled();
        }
    }
    return false;
}

} // namespace

DesktopWorkspace::DesktopWorkspace(std::optional<QDBusConnection> sessionBus,
                                   std::chrono::milliseconds openerGrace)
    : m_sessionBus(std::move(sessionBus)), m_openerGrace(openerGrace) {}

DesktopWorkspace::~DesktopWorkspace() {
    for (QProcess* process : m_running.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect();
        process->kill();
        process->waitForFinished();
    }
}

void DesktopWorkspace::open(const QUrl& url, Done done) {
    // Web links always have a handler: xdg-open falls back to the browser.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        runOpener(url, std::move(done));
    else
        openWithHandler(url, handlerTypes(url), std::move(done));
}

void DesktopWorkspace::reveal(const QString& path, Done done) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!m_sessionBus || !m_sessionBus->isConnected()) {
        openFolder(folder, std::move(done));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* reply = new QDBusPendingCallWatcher(
        m_sessionBus->asyncCall(call, fileManagerTimeoutMsecs), &m_running);
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, reply,
                     [this, reply, folder, done = std::move(done)] {
                         reply->deleteLater();
                         if (!reply->isError()) {
                             if (done)
                                 done(true);
                         } else {
                             openFolder(folder, done);
                         }
                     });
}

void DesktopWorkspace::openFolder(const QString& path, Done done) {
    open(QUrl::fromLocalFile(path), std::move(done));
}

// Asks xdg-mime for the default handler of each type in turn; the first that is installed lets
// the opener run.
void DesktopWorkspace::openWithHandler(const QUrl& url, QStringList types, Done done) {
    if (types.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    const QString type = types.takeFirst();
    QProcess* query = desktopProgram(&m_running);
    auto* limit = new QTimer(query);
    limit->setSingleShot(true);
    // The handler's desktop file id, empty for none; no value when xdg-mime could not be asked,
    // and then only the opener can tell.
    const auto answered = [this, query, limit, url, types,
                           done = std::move(done)](const std::optional<QString>& handler) {
        limit->stop();
        query->disconnect();
        query->kill();
        query->deleteLater();
        if (!handler || (!handler->isEmpty() && handlerInstalled(*handler)))
            runOpener(url, done);
        else
            openWithHandler(url, types, done);
    };
    QObject::connect(query, &QProcess::finished, query,
                     [query, answered](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit)
                             return answered(std::nullopt);
                         const QString output =
                             QString::fromLocal8Bit(query->readAllStandardOutput());
                         answered(code == 0 ? output.section(QLatin1Char('\n'), 0, 0)
                                                  .section(QLatin1Char(';'), 0, 0)
                                                  .trimmed()
                                            : QString());
                     });
    QObject::connect(query, &QProcess::errorOccurred, query,
                     [answered](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             answered(std::nullopt);
                     });
    QObject::connect(limit, &QTimer::timeout, query, [answered] { answered(std::nullopt); });
    limit->start(queryTimeout);
    query->start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), type});
}

// A quick opener (gio, kde-open, exo-open) ends once the handler has started and says whether it
// did; one that is still running after the grace is running the handler itself.
void DesktopWorkspace::runOpener(const QUrl& url, Done done) {
    const Done tell = once(std::move(done));
    QProcess* opener = desktopProgram(&m_running);
    // The handler may outlive the app: it must not write into pipes nobody reads.
    opener->setStandardOutputFile(QProcess::nullDevice());
    auto* grace = new QTimer(opener);
    grace->setSingleShot(true);
    QObject::connect(grace, &QTimer::timeout, opener, [tell] { tell(true); });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, tell](int code, QProcess::ExitStatus status) {
                         tell(status == QProcess::NormalExit && code == 0);
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, tell](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         tell(false);
                         opener->deleteLater();
                     });
    grace->start(m_openerGrace);
    opener->start(QStringLiteral("xdg-open"),
                  {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}
