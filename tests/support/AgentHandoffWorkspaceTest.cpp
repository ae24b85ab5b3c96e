/*
 * Tests the reveal of Workspace::desktop. When a file manager service is registered on a private
 * bus, the file is passed to that service. When none is registered, the file's folder is opened
 * through the open callback instead. In the first test the fake service is moved to its own thread
 * before it is exported.
 */
#include "support/handoff/AgentHandoffWorkspace.h"

#include "DBusDaemon.h"

#include <QDBusConnection>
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
        // A mutex guards the list because ShowItems runs on the service's thread while the test
        // reads the list from its own thread.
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

class WorkspaceRevealTest : public ::testing::Test {
protected:
    ~WorkspaceRevealTest() override {
        thread.quit();
        thread.wait();
        // Both names are removed so that the next test can connect under the same names again.
        for (const char* name : {"caller", "file-manager"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    QDBusConnection connection(const char* name) {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon.address()),
                                             QString::fromLatin1(name));
    }
    AgentHandoff::Workspace workspace() {
        return AgentHandoff::Workspace::desktop(connection("caller"), [this](const QUrl& url) {
            // Every URL is recorded, and the callback reports success.
            opened.push_back(url);
            return true;
        });
    }

    DBusDaemon daemon;
    QThread thread;
    // Destroyed after the destructor has stopped the thread it serves from.
    FakeFileManager fileManager;
    std::vector<QUrl> opened;
};

TEST_F(WorkspaceRevealTest, FileManagerShowsTheFile) {
    fileManager.moveToThread(&thread);
    thread.start();
    QDBusConnection service = connection("file-manager");
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                       &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    workspace().reveal(QStringLiteral("/tmp/A B/quorvel.mcpb"));
    // The service receives the path as a file URI with the space left unencoded, and nothing is
    // opened.
    EXPECT_EQ(fileManager.shown(), QStringList{QStringLiteral("file:///tmp/A B/quorvel.mcpb")});
    EXPECT_TRUE(opened.empty());
}

TEST_F(WorkspaceRevealTest, WithoutAFileManagerTheFolderOpens) {
    workspace().reveal(QStringLiteral("/tmp/A B/quorvel.mcpb"));
    // The opened URL is the file's containing folder, which is the path without its last
    // component.
    EXPECT_EQ(opened, std::vector{QUrl::fromLocalFile(QStringLiteral("/tmp/A B"))});
}

} // namespace

#include "AgentHandoffWorkspaceTest.moc"
