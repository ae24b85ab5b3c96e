#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>
#include <functional>

namespace AgentHandoff {

// How the handoff reaches the desktop: opening a link or a file with its handler, and showing a
// file in the file manager. Tests hand in their own.
struct Workspace {
    // True when a handler took the link.
    std::function<bool(const QUrl&)> open;
    std::function<void(const QString& path)> reveal;

    // QDesktopServices for links; the file manager's ShowItems on `bus` to reveal, else the
    // file's folder opened through `open`.
    static Workspace desktop(const QDBusConnection& bus = QDBusConnection::sessionBus());
};

} // namespace AgentHandoff
