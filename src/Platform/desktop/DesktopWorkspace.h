#pragma once

#include "Platform/Workspace.h"

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <optional>

// The desktop's handlers: links, files and folders through xdg-open, a file revealed by the file
// manager's org.freedesktop.FileManager1.ShowItems on the session bus. xdg-open reports success
// for a scheme or file type nothing handles on some desktops (it hands the link to a browser,
// or runs the handler and waits for it), so a link counts as opened only when xdg-mime names a
// handler for it and xdg-open has not failed within `openerGrace`.
class DesktopWorkspace final : public Workspace {
public:
    static constexpr std::chrono::milliseconds defaultOpenerGrace{3000};

    explicit DesktopWorkspace(std::optional<QDBusConnection> sessionBus,
                              std::chrono::milliseconds openerGrace = defaultOpenerGrace);
    ~DesktopWorkspace() override;

    bool open(const QUrl& url) override;
    bool reveal(const QString& path) override;
    bool openFolder(const QString& path) override;

private:
    bool showInFileManager(const QString& path) const;
    bool runOpener(const QUrl& url);

    std::optional<QDBusConnection> m_sessionBus;
    std::chrono::milliseconds m_openerGrace;
    // Openers still running after their grace (a handler xdg-open waits for); each goes when it
    // ends, and those left are stopped with the workspace (their handlers stay).
    QObject m_runningOpeners;
};
