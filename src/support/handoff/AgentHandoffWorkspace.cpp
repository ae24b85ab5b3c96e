/*
 * Connects the Workspace to the real desktop. Links go to a given opener or QDesktopServices.
 * Revealing a file asks the freedesktop FileManager1 service over D-Bus, and opens the file's
 * folder when that call gets no reply.
 */
#include "AgentHandoffWorkspace.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace AgentHandoff {

namespace {

// True only when the service answers with a reply; no bus connection, an error reply or a timeout
// all give false.
bool showInFileManager(const QDBusConnection& bus, const QString& path) {
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, sent here empty.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Activating a file manager can take a moment; a stuck one must not hold the window for long.
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

Workspace Workspace::desktop(const QDBusConnection& bus, std::function<bool(const QUrl&)> open) {
    Workspace workspace;
    workspace.open =
        open ? std::move(open) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Captures copies of the bus and the opener, so the reveal still works after `workspace` is
    // moved. For /tmp/A/quorvel.mcpb the fallback opens /tmp/A.
    workspace.reveal = [bus, open = workspace.open](const QString& path) {
        if (!showInFileManager(bus, path))
            open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };
    return workspace;
}

} // namespace AgentHandoff
