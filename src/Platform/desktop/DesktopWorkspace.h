#pragma once

#include "Platform/Workspace.h"

#include <QDBusConnection>
#include <optional>

// The desktop's handlers: links, files and folders through QDesktopServices (xdg-open), a file
// revealed by the file manager's org.freedesktop.FileManager1.ShowItems on the session bus.
class DesktopWorkspace final : public Workspace {
public:
    explicit DesktopWorkspace(std::optional<QDBusConnection> sessionBus);

    bool open(const QUrl& url) override;
    void reveal(const QString& path) override;
    bool openFolder(const QString& path) override;

private:
    bool showInFileManager(const QString& path) const;

    std::optional<QDBusConnection> m_sessionBus;
};
