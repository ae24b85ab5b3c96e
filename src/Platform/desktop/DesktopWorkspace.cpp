#include "DesktopWorkspace.h"

#include <QDBusMessage>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace {

constexpr std::chrono::milliseconds queryTimeout{5000};

// Whether `process` ends within `timeout`. Meanwhile the app keeps drawing its windows and
// serving its timers and channel, so a handler that takes its time does not freeze it; user input
// waits, so the same click cannot start a second opener.
bool endsWithin(QProcess& process, std::chrono::milliseconds timeout) {
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return process.state() == QProcess::NotRunning;
}

// What xdg-mime says of a type's default handler; none when it could not be asked.
std::optional<bool> defaultHandlerExists(const QString& type) {
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForStarted() || !endsWithin(query, queryTimeout) ||
        query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

// The types whose handler would take the link: a file's type and the types it derives from, or
// the link's scheme.
QStringList handlerTypes(const QUrl& url) {
    if (!url.isLocalFile())
        return {QStringLiteral("x-scheme-handler/") + url.scheme()};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(url.toLocalFile());
    return QStringList{type.name()} + type.allAncestors();
}

bool hasHandler(const QUrl& url) {
    // Web links always have one: xdg-open falls back to the browser.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return true;
    for (const QString& type : handlerTypes(url)) {
        const std::optional<bool> exists = defaultHandlerExists(type);
        // Without xdg-mime only the opener can tell.
        if (!exists || *exists)
            return true;
    }
    return false;
}

} // namespace

DesktopWorkspace::DesktopWorkspace(std::optional<QDBusConnection> sessionBus,
                                   std::chrono::milliseconds openerGrace)
    : m_sessionBus(std::move(sessionBus)), m_openerGrace(openerGrace) {}

DesktopWorkspace::~DesktopWorkspace() {
    for (QProcess* opener : m_runningOpeners.findChildren<QProcess*>()) {
        opener->kill();
        opener->waitForFinished();
    }
}

bool DesktopWorkspace::open(const QUrl& url) {
    return hasHandler(url) && runOpener(url);
}

bool DesktopWorkspace::reveal(const QString& path) {
    return showInFileManager(path) || openFolder(QFileInfo(path).absolutePath());
}

bool DesktopWorkspace::openFolder(const QString& path) {
    return open(QUrl::fromLocalFile(path));
}

// A quick opener (gio, kde-open, exo-open) ends once the handler has started and says whether it
// did; one that is still running after the grace is running the handler itself.
bool DesktopWorkspace::runOpener(const QUrl& url) {
    auto* opener = new QProcess(&m_runningOpeners);
    opener->setStandardInputFile(QProcess::nullDevice());
    // The handler may outlive the app: it must not write into pipes nobody reads.
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start(QStringLiteral("xdg-open"),
                  {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    if (!opener->waitForStarted()) {
        delete opener;
        return false;
    }
    if (endsWithin(*opener, m_openerGrace)) {
        const bool opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
        delete opener;
        return opened;
    }
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    return true;
}

bool DesktopWorkspace::showInFileManager(const QString& path) const {
    if (!m_sessionBus || !m_sessionBus->isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Activating a file manager can take a moment; the windows keep drawing meanwhile, and a stuck
    // one must not hold them for long.
    return m_sessionBus->call(call, QDBus::BlockWithGui, 5000).type() == QDBusMessage::ReplyMessage;
}
