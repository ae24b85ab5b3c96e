#include "Platform/desktop/DesktopWorkspace.h"

#include "FakeDesktopOpeners.h"
#include "TestBus.h"

#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A file manager on the test's own bus, answering from its own thread while the caller blocks.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown() {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList& uris, const QString&) {
        QMutexLocker lock(&m_mutex);
        m_shown += uris;
    }

private:
    QMutex m_mutex;
    QStringList m_shown;
};

class DesktopWorkspaceTest : public ::testing::Test {
protected:
    // The stand-in openers always end; a grace this long hears their status on a loaded machine.
    static constexpr std::chrono::seconds patient{60};

    ~DesktopWorkspaceTest() override {
        thread.quit();
        thread.wait();
    }

    QDBusConnection connection(const char* name) { return bus.connect(QString::fromLatin1(name)); }
    void SetUp() override { std::filesystem::create_directory(folder.toStdString()); }

    void startFileManager() {
        fileManager.moveToThread(&thread);
        thread.start();
        QDBusConnection service = connection("file-manager");
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                           &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    QThread thread;
    // Destroyed after the destructor has stopped the thread it serves from.
    FakeFileManager fileManager;
    // Its connections close before the file manager they serve goes.
    TestBus bus;
    FakeDesktopOpeners desktop;
    TemporaryFolder files;
    // The package in a folder that exists, as the file manager or the folder's handler gets it.
    const QString folder = QString::fromStdString(files.file("A B"));
    const QString package = folder + QStringLiteral("/quorvel.mcpb");
};

TEST_F(DesktopWorkspaceTest, FileManagerShowsTheFile) {
    startFileManager();
    EXPECT_TRUE(DesktopWorkspace(connection("caller")).reveal(package));
    EXPECT_EQ(fileManager.shown(), QStringList{QUrl::fromLocalFile(package).toString()});
    EXPECT_TRUE(desktop.opened().empty());
}

TEST_F(DesktopWorkspaceTest, WithoutAFileManagerTheFolderOpens) {
    desktop.handle("inode/directory");
    const std::optional<QDBusConnection> buses[] = {connection("caller"), std::nullopt};
    for (const auto& bus : buses)
        EXPECT_TRUE(DesktopWorkspace(bus).reveal(package))
            << (bus ? "a bus without a file manager" : "no session bus");
    EXPECT_EQ(desktop.opened(), std::vector(2, folder.toStdString()));
}

TEST_F(DesktopWorkspaceTest, ARevealNothingShowsFails) {
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"no handler for folders", [] {}},
        {"the folder's handler fails",
         [this] {
             desktop.handle("inode/directory");
             desktop.failOpener(2);
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_FALSE(DesktopWorkspace(connection("caller"), patient).reveal(package)) << c.name;
    }
}

// A link counts as opened only when the desktop names a handler for it and the opener does not
// fail; otherwise nothing is claimed.
TEST_F(DesktopWorkspaceTest, OpensOnlyWhatAHandlerTakes) {
    const std::string mcpb = package.toStdString();
    std::ofstream(mcpb) << std::string("PK\x03\x04", 4) << std::string(26, '\0');
    const QUrl codex(QStringLiteral("codex://settings"));
    const QUrl web(QStringLiteral("https://docs.capy.ai/integrations/mcp"));
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(mcpb));
    const struct {
        const char* name;
        const char* handled; // the type xdg-mime knows a handler for, if any
        int openerStatus;
        QUrl url;
        bool opened;
        std::vector<std::string> openerGot;
    } cases[] = {
        {"a scheme with a handler", "x-scheme-handler/codex", 0, codex, true, {"codex://settings"}},
        {"a scheme nothing handles", nullptr, 0, codex, false, {}},
        {"a handler that fails", "x-scheme-handler/codex", 4, codex, false, {"codex://settings"}},
        {"a web link goes to the browser", nullptr, 0, web, true, {web.toString().toStdString()}},
        {"no browser for a web link", nullptr, 3, web, false, {web.toString().toStdString()}},
        {"a package its archive type opens", "application/zip", 0, file, true, {mcpb}},
        {"a package nothing opens", nullptr, 0, file, false, {}},
    };
    for (const auto& c : cases) {
        FakeDesktopOpeners fresh;
        if (c.handled)
            fresh.handle(c.handled);
        fresh.failOpener(c.openerStatus);
        EXPECT_EQ(DesktopWorkspace(std::nullopt, patient).open(c.url), c.opened) << c.name;
        EXPECT_EQ(fresh.opened(), c.openerGot) << c.name;
    }
}

TEST_F(DesktopWorkspaceTest, WithoutXdgOpenNothingOpens) {
    desktop.handle("x-scheme-handler/codex");
    desktop.removeOpener();
    EXPECT_FALSE(DesktopWorkspace(std::nullopt).open(QUrl(QStringLiteral("codex://settings"))));
}

// An opener that runs the handler itself (xdg-open without a desktop of its own) is still
// running after the grace: the link went to a handler. It is stopped with the workspace. While
// the workspace waits for it, the app's timers keep running, so its windows do not freeze.
TEST_F(DesktopWorkspaceTest, AnOpenerStillRunningAfterTheGraceHasOpened) {
    desktop.handle("x-scheme-handler/codex");
    desktop.lingerOpener();
    {
        DesktopWorkspace workspace(std::nullopt, std::chrono::milliseconds(200));
        bool timerRanMeanwhile = false;
        QTimer::singleShot(0, [&] { timerRanMeanwhile = true; });
        EXPECT_TRUE(workspace.open(QUrl(QStringLiteral("codex://settings"))));
        EXPECT_TRUE(timerRanMeanwhile);
        ASSERT_TRUE(waitUntil([this] { return desktop.lingeringOpener() > 0; }));
        EXPECT_EQ(::kill(desktop.lingeringOpener(), 0), 0);
    }
    EXPECT_NE(::kill(desktop.lingeringOpener(), 0), 0);
}

} // namespace

#include "DesktopWorkspaceTest.moc"
