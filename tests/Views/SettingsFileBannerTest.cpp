/*
 * Tests the banner that reports trouble with the settings file. A failed save is shown until a
 * later write succeeds. The kept copy of an unreadable file is named until dismissed, and a later
 * copy is named again. The fixture makes a defaults file in a temporary folder with the banner
 * over it. shownText reads the label's accessible name, or an empty string while the banner is
 * hidden.
 */
#include "Views/SettingsFileBanner.h"

#include "Platform/DefaultsFile.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class SettingsFileBannerTest : public ::testing::Test {
protected:
    QString path() const { return QString::fromStdString(m_folder.file("settings.plist")); }
    QString shownText() const {
        return m_banner.isHidden() ? QString() : m_banner.findChild<QLabel*>()->accessibleName();
    }
    void dismiss() {
        m_banner.findChild<QPushButton*>(QStringLiteral("settings-file-banner-dismiss"))->click();
    }
    void writeJunk() {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a property list");
    }

    TemporaryFolder m_folder;
    // Members initialize in declaration order, so the folder exists before path() is read and the
    // file exists before the banner watches it.
    DefaultsFile m_defaults{path()};
    SettingsFileBanner m_banner{m_defaults};
};

TEST_F(SettingsFileBannerTest, ShowsAFailedSaveUntilAWriteSucceeds) {
    EXPECT_EQ(shownText(), QString());
    // A directory at the file's path makes the save fail.
    ASSERT_TRUE(QDir().mkpath(path()));
    m_defaults.set(QStringLiteral("key"), PlistValue::integer(1));
    EXPECT_EQ(shownText(), "Quorvel can't save your changes: " + path() + " is not a regular file");
    // A failed save offers no dismiss button.
    EXPECT_TRUE(m_banner.findChild<QPushButton*>()->isHidden());

    ASSERT_TRUE(QDir().rmdir(path()));
    m_defaults.set(QStringLiteral("key"), PlistValue::integer(2));
    EXPECT_EQ(shownText(), QString());
}

TEST_F(SettingsFileBannerTest, NamesTheKeptCopyUntilDismissed) {
    writeJunk();
    // Reading a key loads the junk, which moves the file aside and starts a new one.
    m_defaults.object(QStringLiteral("key"));
    ASSERT_FALSE(m_defaults.keptCopy().isEmpty());
    EXPECT_EQ(shownText(), "Quorvel couldn't read its settings file and started a new one. The "
                           "old file is kept as " +
                               m_defaults.keptCopy());

    dismiss();
    EXPECT_EQ(shownText(), QString());
    // A later successful write does not bring back the dismissed notice.
    m_defaults.set(QStringLiteral("key"), PlistValue::integer(1));
    EXPECT_EQ(shownText(), QString());

    // Another file moved aside later is told again.
    writeJunk();
    m_defaults.object(QStringLiteral("key"));
    EXPECT_TRUE(shownText().endsWith(m_defaults.keptCopy()));
}

} // namespace
