#include "DesktopWorkspace.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

DesktopWorkspace::DesktopWorkspace(std::optional<QDBusConnection> sessionBus)
    : m_sessionBus(std::move(sessionBus)) {}

bool DesktopWorkspace::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void DesktopWorkspace::reveal(const QString& path) {
    if (!showInFileManager(path))
        openFolder(QFileInfo(path).absolutePath());
}

bool DesktopWorkspace::openFolder(const QString& path) {
    return open(QUrl::fromLocalFile(path));
}

bool DesktopWorkspace::showInFileManager(const QString& path) const {
    if (!m_sessionBus || !m_sessionBus->isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Activating a file manager can take a moment; a stuck one must not hold the window for long.
    return m_sessionBus->call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}
