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

    // Links go to `open` (QDesktopServices when none is given); a file is revealed by the file
    // manager's ShowItems on `bus`, else its folder is opened.
    static Workspace desktop(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             std::function<bool(const QUrl&)> open = {});
};

} // namespace AgentHandoff
