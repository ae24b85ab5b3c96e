#include "Platform/desktop/DesktopWorkspace.h"

#include "FakeDesktopOpeners.h"
#include "TestBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A file manager on the test's own bus, answering from its own thread.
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

    // What the workspace tells of one request, with the event loop run until then; no value when
    // it told nothing in time.
    static std::optional<bool> answer(const std::function<void(Workspace::Done)>& request) {
        const auto happened = std::make_shared<std::optional<bool>>();
        request([happened](bool told) { *happened = told; });
        waitUntil([&] { return happened->has_value(); }, patient);
        return *happened;
    }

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
    DesktopWorkspace workspace(connection("caller"));
    EXPECT_EQ(answer([&](Workspace::Done done) { workspace.reveal(package, done); }), true);
    EXPECT_EQ(fileManager.shown(), QStringList{QUrl::fromLocalFile(package).toString()});
    EXPECT_TRUE(desktop.opened().empty());
}

TEST_F(DesktopWorkspaceTest, WithoutAFileManagerTheFolderOpens) {
    desktop.handle("inode/directory");
    const std::optional<QDBusConnection> buses[] = {connection("caller"), std::nullopt};
    for (const auto& bus : buses) {
        DesktopWorkspace workspace(bus);
        EXPECT_EQ(answer([&](Workspace::Done done) { workspace.reveal(package, done); }), true)
            << (bus ? "a bus without a file manager" : "no session bus");
    }
    EXPECT_EQ(desktop.opened(), std::vector(2, folder.toStdString()));
}

// Nothing shows the file when the folder's handler fails or is not there: not named, or named by
// xdg-mime while its program is not installed (xdg-open would start a picker instead).
TEST_F(DesktopWorkspaceTest, ARevealNothingShowsFails) {
    using Handler = FakeDesktopOpeners::Handler;
    const struct {
        const char* name;
        std::optional<Handler> handler;
        int openerStatus;
    } cases[] = {
        {"no handler for folders", std::nullopt, 0},
        {"the folder's handler fails", Handler::installed, 2},
        {"the folder's handler is not installed", Handler::programMissing, 0},
    };
    for (const auto& c : cases) {
        FakeDesktopOpeners fresh;
        if (c.handler)
            fresh.handle("inode/directory", *c.handler);
        fresh.failOpener(c.openerStatus);
        DesktopWorkspace workspace(connection("caller"), patient);
        EXPECT_EQ(answer([&](Workspace::Done done) { workspace.reveal(package, done); }), false)
            << c.name;
        EXPECT_EQ(fresh.opened().size(), c.openerStatus != 0 ? 1U : 0U) << c.name;
    }
}

// A link counts as opened only when the desktop names an installed handler for it and the opener
// does not fail; otherwise nothing is claimed.
TEST_F(DesktopWorkspaceTest, OpensOnlyWhatAHandlerTakes) {
    const std::string mcpb = package.toStdString();
    std::ofstream(mcpb) << std::string("PK\x03\x04", 4) << std::string(26, '\0');
    const QUrl codex(QStringLiteral("codex://settings"));
    const QUrl web(QStringLiteral("https://docs.capy.ai/integrations/mcp"));
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(mcpb));
    const struct {
        const char* name;
        const char* handled; // the type xdg-mime knows an installed handler for, if any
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
        DesktopWorkspace workspace(std::nullopt, patient);
        EXPECT_EQ(answer([&](Workspace::Done done) { workspace.open(c.url, done); }), c.opened)
            << c.name;
        EXPECT_EQ(fresh.opened(), c.openerGot) << c.name;
    }
}

// xdg-mime names the default handler from the desktop's lists even when its entry or program is
// gone; xdg-open would then start something else, such as a picker.
TEST_F(DesktopWorkspaceTest, AHandlerCountsOnlyWhenItsEntryAndProgramAreThere) {
    using Handler = FakeDesktopOpeners::Handler;
    const struct {
        const char* name;
        Handler handler;
        bool opened;
    } cases[] = {
        {"installed", Handler::installed, true},
        {"found on PATH", Handler::onPath, true},
        {"program missing", Handler::programMissing, false},
        {"TryExec missing", Handler::tryExecMissing, false},
        {"hidden", Handler::hidden, false},
        {"no entry", Handler::entryMissing, false},
    };
    const QUrl codex(QStringLiteral("codex://settings"));
    for (const auto& c : cases) {
        FakeDesktopOpeners fresh;
        fresh.handle("x-scheme-handler/codex", c.handler);
        DesktopWorkspace workspace(std::nullopt, patient);
        EXPECT_EQ(answer([&](Workspace::Done done) { workspace.open(codex, done); }), c.opened)
            << c.name;
        EXPECT_EQ(fresh.opened().size(), c.opened ? 1U : 0U) << c.name;
    }

    // A file whose own type's handler is not there opens with the handler of a type it derives
    // from.
    const std::string page = files.file("notes.html");
    std::ofstream(page) << "<html><body>notes</body></html>\n";
    desktop.handle("text/html", Handler::programMissing);
    desktop.handle("text/plain");
    DesktopWorkspace workspace(std::nullopt, patient);
    EXPECT_EQ(answer([&](Workspace::Done done) {
                  workspace.open(QUrl::fromLocalFile(QString::fromStdString(page)), done);
              }),
              true);
    EXPECT_EQ(desktop.opened(), std::vector{page});
}

TEST_F(DesktopWorkspaceTest, WithoutXdgOpenNothingOpens) {
    desktop.handle("x-scheme-handler/codex");
    desktop.removeOpener();
    DesktopWorkspace workspace(std::nullopt);
    EXPECT_EQ(answer([&](Workspace::Done done) {
                  workspace.open(QUrl(QStringLiteral("codex://settings")), done);
              }),
              false);
}

// Nothing waits for the desktop: a request returns at once. An opener that runs the handler
// itself (xdg-open without a desktop of its own) is still running after the grace: the link went
// to a handler. It is stopped with the workspace, and a workspace that goes before the desktop
// has answered tells nobody.
TEST_F(DesktopWorkspaceTest, AnOpenerStillRunningAfterTheGraceHasOpened) {
    desktop.handle("x-scheme-handler/codex");
    desktop.lingerOpener();
    const QUrl codex(QStringLiteral("codex://settings"));
    {
        DesktopWorkspace workspace(std::nullopt, std::chrono::milliseconds(200));
        std::optional<bool> opened;
        workspace.open(codex, [&opened](bool happened) { opened = happened; });
        EXPECT_FALSE(opened.has_value()) << "the request waited for the desktop";
        ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }, patient));
        EXPECT_TRUE(*opened);
        ASSERT_TRUE(waitUntil([this] { return desktop.lingeringOpener() > 0; }, patient));
        EXPECT_EQ(::kill(desktop.lingeringOpener(), 0), 0);
    }
    EXPECT_NE(::kill(desktop.lingeringOpener(), 0), 0);

    bool told = false;
    {
        DesktopWorkspace workspace(std::nullopt, patient);
        workspace.open(codex, [&told](bool) { told = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
}

} // namespace

#include "DesktopWorkspaceTest.moc"
