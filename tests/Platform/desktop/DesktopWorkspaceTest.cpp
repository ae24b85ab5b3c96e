#include "Platform/desktop/DesktopWorkspace.h"

#include "DBusDaemon.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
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

// Takes the file links QDesktopServices would hand to the desktop, so no file manager starts.
class FileLinkHandler : public QObject {
    Q_OBJECT
public:
    FileLinkHandler() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileLinkHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

class DesktopWorkspaceTest : public ::testing::Test {
protected:
    ~DesktopWorkspaceTest() override {
        thread.quit();
        thread.wait();
        for (const char* name : {"caller", "file-manager"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    QDBusConnection connection(const char* name) {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon.address()),
                                             QString::fromLatin1(name));
    }
    void startFileManager() {
        fileManager.moveToThread(&thread);
        thread.start();
        QDBusConnection service = connection("file-manager");
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                           &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    DBusDaemon daemon;
    QThread thread;
    // Destroyed after the destructor has stopped the thread it serves from.
    FakeFileManager fileManager;
    FileLinkHandler links;
    const QString package = QStringLiteral("/tmp/A B/quorvel.mcpb");
};

TEST_F(DesktopWorkspaceTest, FileManagerShowsTheFile) {
    startFileManager();
    DesktopWorkspace(connection("caller")).reveal(package);
    EXPECT_EQ(fileManager.shown(), QStringList{QStringLiteral("file:///tmp/A B/quorvel.mcpb")});
    EXPECT_TRUE(links.opened.empty());
}

TEST_F(DesktopWorkspaceTest, WithoutAFileManagerTheFolderOpens) {
    const std::optional<QDBusConnection> buses[] = {connection("caller"), std::nullopt};
    for (const auto& bus : buses) {
        links.opened.clear();
        DesktopWorkspace(bus).reveal(package);
        EXPECT_EQ(links.opened, std::vector{QUrl::fromLocalFile(QStringLiteral("/tmp/A B"))})
            << (bus ? "a bus without a file manager" : "no session bus");
    }
}

TEST_F(DesktopWorkspaceTest, LinksAndFoldersGoToTheirHandler) {
    DesktopWorkspace workspace(std::nullopt);
    EXPECT_TRUE(workspace.openFolder(QStringLiteral("/tmp/autostart")));
    EXPECT_TRUE(workspace.open(QUrl::fromLocalFile(package)));
    EXPECT_EQ(links.opened, (std::vector{QUrl::fromLocalFile(QStringLiteral("/tmp/autostart")),
                                         QUrl::fromLocalFile(package)}));
}

} // namespace

#include "DesktopWorkspaceTest.moc"
