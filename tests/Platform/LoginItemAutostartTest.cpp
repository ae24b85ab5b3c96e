/*
 * Tests LoginItemAutostart, which writes a desktop entry at a given path to start a given
 * executable at login, and reads that file back to report a status. The fixture gives each test a
 * temporary folder holding a fake executable and the entry path. Each test then drives
 * registerItem, unregisterItem, status and openFolder and checks the file itself. As these tests
 * require, status is notFound whenever the executable is missing, and enabled only when the
 * [Desktop Entry] group is not hidden and its Exec starts that executable. Two free-standing tests
 * check how standardEntryPath and dataHome follow the XDG variables.
 */
#include "Platform/LoginItemAutostart.h"

#include "Platform/ConfigHome.h"
#include "RecordingWorkspace.h"
#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Status = LoginItem::Status;

class LoginItemAutostartTest : public ::testing::Test {
protected:
    QString entryPath() const {
        return QString::fromStdString(m_folder.file("config/autostart/dev.tessom.quorvel.desktop"));
    }
    // An executable file at `relative` inside the test folder.
    QString makeExecutable(const QString& relative) {
        // Nested relative paths such as "My Apps/Quorvel" need their parent folders made first, or
        // the open below fails.
        const QString path = QString::fromStdString(m_folder.path()) + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The shell header here and mode 0755 below make the file an executable script, not merely
        // an existing file.
        file.write("#!/bin/sh\n");
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0755);
        return path;
    }
    QString entryText() const {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // What desktop-file-validate says of the entry: empty when it passes (or is not installed).
    QString validatorComplaints() const {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            return {};
        QProcess process;
        // Merged channels put the validator's stderr complaints into the same output as stdout.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {entryPath()});
        process.waitForFinished();
        const QString output = QString::fromUtf8(process.readAll());
        // Appending "(failed)" makes a non-zero exit differ from success even when the validator
        // printed nothing.
        return process.exitCode() == 0 ? QString() : output + "(failed)";
    }
    void writeEntry(const QString& text) {
        QDir().mkpath(QFileInfo(entryPath()).path());
        QFile file(entryPath());
        // Truncate lets a shorter entry fully replace a longer one written earlier in the same
        // test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    TemporaryFolder m_folder;
};

TEST_F(LoginItemAutostartTest, RegisterThenUnregister) {
    const QString executable = makeExecutable("bin/Quorvel");
    LoginItemAutostart item(entryPath(), executable);
    EXPECT_EQ(item.status(), Status::notRegistered);

    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), Status::enabled);
    EXPECT_EQ(entryText(), QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorvel\n"
                                          "Exec=\"%1\"\nStartupWMClass=Quorvel\n"
                                          "X-GNOME-Autostart-enabled=true\n")
                               .arg(executable));
    // Hidden files are listed too, so a leftover temporary or backup file next to the entry fails
    // this check.
    EXPECT_EQ(QDir(QFileInfo(entryPath()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"dev.tessom.quorvel.desktop"});
    EXPECT_EQ(validatorComplaints(), QString());

    ASSERT_TRUE(item.unregisterItem(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_EQ(item.status(), Status::notRegistered);
    // A second unregister with no entry left still succeeds, and the error pointer may be omitted.
    EXPECT_TRUE(item.unregisterItem());
}

TEST_F(LoginItemAutostartTest, ExecQuotesAwkwardPaths) {
    // Each case pairs a folder name with the expected Exec value, %1 standing for the test folder.
    // After the C++ escapes, a double quote, $ or backtick is written in the file as two
    // backslashes and the character. A backslash becomes four backslashes, and % becomes %%.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"My Apps/Quorvel", "\"%1/My Apps/Quorvel\""},
        {"a\"b/Quorvel", "\"%1/a\\\\\"b/Quorvel\""},
        {"$HOME`x`/Quorvel", "\"%1/\\\\$HOME\\\\`x\\\\`/Quorvel\""},
        {"back\\slash/Quorvel", "\"%1/back\\\\\\\\slash/Quorvel\""},
        {"100%/Quorvel", "\"%1/100%%/Quorvel\""},
    };
    for (const auto& [relative, exec] : cases) {
        SCOPED_TRACE(relative);
        const QString executable = makeExecutable(relative);
        LoginItemAutostart item(entryPath(), executable);
        ASSERT_TRUE(item.registerItem());
        // The surrounding newlines make this match the whole Exec line, not a prefix; each pass
        // registers over the previous pass's entry.
        EXPECT_TRUE(entryText().contains(
            "\nExec=" + QString(exec).arg(QString::fromStdString(m_folder.path())) + "\n"))
            << entryText().toStdString();
        EXPECT_EQ(validatorComplaints(), QString()) << entryText().toStdString();
        EXPECT_EQ(item.status(), Status::enabled);
    }
}

// One item reads each entry in turn, so status must read the file afresh on every call. An
// unquoted Exec followed by an argument, with Hidden=false, still counts as enabled.
TEST_F(LoginItemAutostartTest, EntryThatDoesNotStartThisAppIsNotRegistered) {
    const QString executable = makeExecutable("bin/Quorvel");
    const QString other = makeExecutable("old/Quorvel");
    LoginItemAutostart item(entryPath(), executable);
    const std::vector<std::pair<const char*, QString>> cases{
        {"hidden", "[Desktop Entry]\nType=Application\nExec=\"" + executable + "\"\nHidden=true\n"},
        {"other executable", "[Desktop Entry]\nType=Application\nExec=" + other + "\n"},
        {"exec in another group", "[Other]\nExec=" + executable + "\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        writeEntry(text);
        EXPECT_EQ(item.status(), Status::notRegistered);
    }
    writeEntry("[Desktop Entry]\nType=Application\nExec=" + executable +
               " --hidden\nHidden=false\n");
    EXPECT_EQ(item.status(), Status::enabled);
}

// With the executable gone, notFound wins over any entry, even one pointing at the missing path.
// Registering fails, names the path in the error and writes nothing.
TEST_F(LoginItemAutostartTest, MissingExecutableIsNotFound) {
    const QString executable = QString::fromStdString(m_folder.file("gone/Quorvel"));
    LoginItemAutostart item(entryPath(), executable);
    EXPECT_EQ(item.status(), Status::notFound);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_TRUE(error.contains(executable)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(entryPath()));

    writeEntry("[Desktop Entry]\nType=Application\nExec=\"" + executable + "\"\n");
    EXPECT_EQ(item.status(), Status::notFound);
}

TEST_F(LoginItemAutostartTest, RegisterReportsWhyItFailed) {
    const QString executable = makeExecutable("bin/Quorvel");
    // A plain file named config stands where the autostart folder's parent must go, so creating
    // the folder fails. The error must then be non-empty and status must stay notRegistered.
    QFile blocker(QString::fromStdString(m_folder.file("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItemAutostart item(entryPath(), executable);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(item.status(), Status::notRegistered);
}

// openFolder is const, yet it must create the autostart folder and then hand exactly that folder
// to the workspace once.
TEST_F(LoginItemAutostartTest, OpensTheAutostartFolderMakingItFirst) {
    const LoginItemAutostart item(entryPath(), makeExecutable("bin/Quorvel"));
    RecordingWorkspace workspace;
    item.openFolder(workspace);
    const QString folder = QFileInfo(entryPath()).path();
    EXPECT_EQ(workspace.folders, QStringList{folder});
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A set XDG_CONFIG_HOME is used as given; once it is unset, the path falls back to HOME plus
// .config. The inner block ends the first ScopedEnv before the second one unsets the variable.
TEST(LoginItemAutostartPath, FollowsXdgConfigHome) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/custom");
        EXPECT_EQ(LoginItemAutostart::standardEntryPath(),
                  "/custom/autostart/dev.tessom.quorvel.desktop");
    }
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(LoginItemAutostart::standardEntryPath(),
              "/home/someone/.config/autostart/dev.tessom.quorvel.desktop");
}

// Only an absolute XDG_DATA_HOME is taken; a relative, empty or unset one falls back to HOME plus
// .local/share.
TEST(DataHome, FollowsXdgDataHomeWhenAbsolute) {
    ScopedEnv home("HOME", "/home/someone");
    const struct {
        std::optional<std::string> configured;
        QString expected;
    } cases[] = {
        {"/custom/data", "/custom/data"},
        {"relative/data", "/home/someone/.local/share"},
        {"", "/home/someone/.local/share"},
        {std::nullopt, "/home/someone/.local/share"},
    };
    for (const auto& c : cases) {
        ScopedEnv data("XDG_DATA_HOME", c.configured);
        EXPECT_EQ(dataHome(), c.expected) << c.configured.value_or("(unset)");
    }
}

} // namespace
