#pragma once

#include "Platform/Workspace.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <optional>

// The desktop's handlers: links, files and folders through xdg-open, a file revealed by the file
// manager's org.freedesktop.FileManager1.ShowItems on the session bus. xdg-open reports success
// for a scheme or file type nothing handles on some desktops (it hands the link to a browser or a
// picker, or runs the handler and waits for it), so a link counts as opened only when xdg-mime
// names a handler for it whose desktop entry and program are installed, and xdg-open has not
// failed within `openerGrace`. Nothing here waits: the programs and the bus call run while the
// event loop goes on, and their outcome reaches the caller's `done`.
class DesktopWorkspace final : public Workspace {
public:
    static constexpr std::chrono::milliseconds defaultOpenerGrace{3000};

    explicit DesktopWorkspace(std::optional<QDBusConnection> sessionBus,
                              std::chrono::milliseconds openerGrace = defaultOpenerGrace);
    ~DesktopWorkspace() override;

    void open(const QUrl& url, Done done) override;
    void reveal(const QString& path, Done done) override;
    void openFolder(const QString& path, Done done) override;

private:
    void openWithHandler(const QUrl& url, QStringList types, Done done);
    void runOpener(const QUrl& url, Done done);

    std::optional<QDBusConnection> m_sessionBus;
    std::chrono::milliseconds m_openerGrace;
    // What is under way: xdg-mime queries, bus calls and openers, each gone when it has ended.
    // Openers still running after their grace (a handler xdg-open waits for) are stopped with the
    // workspace (their handlers stay); nobody is told of anything after it has gone.
    QObject m_running;
};
