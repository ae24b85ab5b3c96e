/*
 * Exercises DefaultsFile, which keeps one settings domain as a binary property list at a given
 * path. The tests cover a round trip of every value type and folder creation. They also cover
 * picking up other writers' files, moving unusable files aside, keeping and retrying failed
 * writes, batching, signals for failures and kept copies, and leftover temporary files. Each
 * fixture test works in its own TemporaryFolder, under a quorvel subfolder that does not exist
 * yet. Files are often checked through a second DefaultsFile or python3's plistlib, so that what
 * reaches the disk is tested, not only memory.
 */
#include "Platform/DefaultsFile.h"

#include "CapturedErrors.h"
#include "PermissionBitsBind.h"
#include "Platform/StandardError.h"
#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty file compare
// the same.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs a python3 script with the domain file as its argument; returns what it prints.
QString python(const QString& script, const QString& path) {
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    process.waitForFinished();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class DefaultsFileTest : public ::testing::Test {
protected:
    QString folder() const { return QString::fromStdString(m_folder.path()); }
    QString domainPath() const { return folder() + "/quorvel/dev.tessom.quorvel.plist"; }
    // Hidden files and folders are listed too, so dot-prefixed temporaries or a folder at the
    // domain path would show up in the comparisons.
    QStringList filesInDomainFolder() const {
        return QDir(folder() + "/quorvel")
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TemporaryFolder m_folder;
};

// One key per property list type. The data value is ten bytes: the eight-character header text
// plus 0x00 and 0x01, so the explicit length keeps the NUL that a C string would end at.
const PlistValue::Dictionary everyType{
    {"quorvel.zones", PlistValue::data(QByteArray("bplist00\x00\x01", 10))},
    {"string", PlistValue::string(QStringLiteral("São Paulo"))},
    {"boolean", PlistValue::boolean(true)},
    {"integer", PlistValue::integer(-7)},
    {"real", PlistValue::real(0.25)},
    {"date", PlistValue::date(QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC))},
    {"array", PlistValue::array({PlistValue::string("a"), PlistValue::boolean(false)})},
    {"dictionary", PlistValue::dictionary({{"k", PlistValue::integer(1)}})},
};

TEST_F(DefaultsFileTest, EveryTypeSurvivesTheFileAndTheFileIsABinaryPlist) {
    {
        // The writer lives in its own scope, so it is gone before a separate instance reads the
        // file back.
        DefaultsFile writer(domainPath());
        for (const auto& [key, value] : everyType)
            writer.set(key, value);
        EXPECT_FALSE(writer.lastWriteFailed());
    }
    DefaultsFile reader(domainPath());
    for (const auto& [key, value] : everyType) {
        SCOPED_TRACE(key.toStdString());
        const std::optional<PlistValue> read = reader.object(key);
        ASSERT_TRUE(read);
        EXPECT_TRUE(*read == value);
    }
    // plistlib is forced to the binary format, so an XML file would fail the load, and the first
    // eight bytes are checked directly. The date prints without an offset because plistlib returns
    // it as a naive UTC value.
    EXPECT_EQ(python("import plistlib, sys\n"
                     "raw = open(sys.argv[1], 'rb').read()\n"
                     "d = plistlib.loads(raw, fmt=plistlib.FMT_BINARY)\n"
                     "print(raw[:8] == b'bplist00', d['integer'], d['string'], d['boolean'],\n"
                     "      d['real'], d['date'].isoformat(), d['quorvel.zones'][:6])",
                     domainPath()),
              "True -7 São Paulo True 0.25 2026-12-16T12:00:00 b'bplist'");
}

TEST_F(DefaultsFileTest, CreatesMissingFoldersPrivateAndLeavesNoTemporaryFiles) {
    DefaultsFile defaults(domainPath());
    defaults.set("key", PlistValue::integer(1));
    // The created folder must have exactly mode 0700, with no group, other or special bits; the
    // file listing shows that no temporary was left beside the domain file.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder() + "/quorvel").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(filesInDomainFolder(), QStringList{"dev.tessom.quorvel.plist"});
}

TEST_F(DefaultsFileTest, SeesChangesOtherWritersMade) {
    DefaultsFile mine(domainPath());
    mine.set("count", PlistValue::integer(1));
    mine.set("kept", PlistValue::string("mine"));

    DefaultsFile other(domainPath());
    other.set("count", PlistValue::integer(2));
    EXPECT_EQ(mine.object("count")->toInteger(), 2);

    // The script writes a new file and renames it over the path, so the file gets a new inode.
    // mine must reread by path to see count 3, and kept survives because the script rewrote the
    // whole dictionary.
    python("import plistlib, sys\n"
           "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
           "d['count'] = 3\n"
           "plistlib.dump(d, open(sys.argv[1] + '.new', 'wb'), fmt=plistlib.FMT_BINARY)\n"
           "import os; os.rename(sys.argv[1] + '.new', sys.argv[1])",
           domainPath());
    EXPECT_EQ(mine.object("count")->toInteger(), 3);
    EXPECT_EQ(mine.object("kept")->toString(), "mine");

    ASSERT_TRUE(QFile::remove(domainPath()));
    // After the file is removed, reads report nothing, so earlier values are not served from
    // memory.
    EXPECT_FALSE(mine.object("count"));
}

TEST_F(DefaultsFileTest, UnreadableFileIsMovedAsideAndTheDomainStartsEmpty) {
    // A well-formed list whose top is an array counts as unreadable, just like garbage, an empty
    // file or a truncated one.
    const std::vector<std::pair<const char*, QByteArray>> unreadable{
        {"garbage", QByteArray("not a property list")},
        {"empty file", QByteArray()},
        {"truncated", PlistValue::dictionary(everyType).toBinary().left(30)},
        {"array at the top", PlistValue::array({PlistValue::integer(1)}).toBinary()},
    };
    for (const auto& [name, bytes] : unreadable) {
        SCOPED_TRACE(name);
        // Each case gets its own scratch folder, so exactly one moved-aside file is expected.
        TemporaryFolder scratch;
        const QString path = QString::fromStdString(scratch.file("dev.tessom.quorvel.plist"));
        writeFile(path, bytes);

        DefaultsFile defaults(path);
        EXPECT_FALSE(defaults.object("key"));
        // The moved file keeps the domain name plus .unreadable- and a compact UTC stamp (eight
        // digits, T, six digits, Z); its bytes must equal what was written.
        const QStringList aside = QDir(QString::fromStdString(scratch.path()))
                                      .entryList({"dev.tessom.quorvel.plist.unreadable-*"});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(
            QRegularExpression("^dev\\.tessom\\.quorvel\\.plist\\.unreadable-\\d{8}T\\d{6}Z$")
                .match(aside.first())
                .hasMatch())
            << aside.first().toStdString();
        EXPECT_EQ(readFile(QString::fromStdString(scratch.file(aside.first().toStdString()))),
                  bytes);

        // After moving the file aside, the domain can be written fresh at the original path.
        defaults.set("key", PlistValue::boolean(true));
        EXPECT_TRUE(DefaultsFile(path).object("key")->toBoolean());
    }
}

TEST_F(DefaultsFileTest, FailedWriteKeepsTheOldFileAndTheValueAndIsRetried) {
    DefaultsFile defaults(domainPath());
    defaults.set("small", PlistValue::integer(1));
    const QByteArray before = readFile(domainPath());

    // A file-size limit makes the next, larger write fail half-way.
    struct rlimit original {};
    ::getrlimit(RLIMIT_FSIZE, &original);
    // Over the limit, the kernel would otherwise send SIGXFSZ and end the test process; ignoring
    // it turns the overflow into a failed write.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = original;
    // The limit allows the current file plus 16 bytes, so rewriting the small file would fit but a
    // file holding 64 KiB of data cannot. Limit and handler are restored at once so later steps
    // can write again.
    limited.rlim_cur = static_cast<rlim_t>(before.size() + 16);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    defaults.set("large", PlistValue::data(QByteArray(64 * 1024, 'x')));
    ::setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(defaults.lastWriteFailed());
    // The failed write must leave the old bytes in place and no partial file, and the large value
    // must stay in memory but not reach other readers.
    EXPECT_EQ(readFile(domainPath()), before);
    EXPECT_EQ(defaults.object("large")->toData().size(), 64 * 1024);
    EXPECT_EQ(filesInDomainFolder(), QStringList{"dev.tessom.quorvel.plist"});
    EXPECT_FALSE(DefaultsFile(domainPath()).object("large"));

    // The next successful write carries the pending large value along with the new key.
    defaults.set("after", PlistValue::integer(2));
    EXPECT_FALSE(defaults.lastWriteFailed());
    DefaultsFile reader(domainPath());
    EXPECT_EQ(reader.object("large")->toData().size(), 64 * 1024);
    EXPECT_EQ(reader.object("after")->toInteger(), 2);
}

TEST_F(DefaultsFileTest, SettingTheValueAKeyHoldsWritesNothingUnlessAWriteIsPending) {
    // Each write replaces the file, giving a new inode, so an unchanged inode means nothing was
    // written; 0 stands for no file.
    const auto inode = [this] {
        struct stat status {};
        return ::stat(domainPath().toLocal8Bit().constData(), &status) == 0 ? status.st_ino
                                                                            : ino_t(0);
    };
    DefaultsFile defaults(domainPath());
    defaults.set("key", PlistValue::string("value"));
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    defaults.set("key", PlistValue::string("value"));
    EXPECT_EQ(inode(), written) << "the file was replaced for an unchanged value";
    defaults.set("key", PlistValue::string("other"));
    EXPECT_NE(inode(), written);

    // While a write is pending, the same value is written again.
    ASSERT_TRUE(QFile::remove(domainPath()));
    // A directory at the domain path makes the write fail and leaves it pending.
    ASSERT_TRUE(QDir().mkpath(domainPath()));
    defaults.set("key", PlistValue::string("third"));
    ASSERT_TRUE(defaults.lastWriteFailed());
    ASSERT_TRUE(QDir().rmdir(domainPath()));
    // Although the value equals what the instance holds, the pending write forces a write now that
    // the path is free.
    defaults.set("key", PlistValue::string("third"));
    EXPECT_FALSE(defaults.lastWriteFailed());
    EXPECT_EQ(DefaultsFile(domainPath()).object("key")->toString(), "third");
}

TEST_F(DefaultsFileTest, ChangesInABatchAreWrittenOnceWhenTheLastBatchEnds) {
    DefaultsFile defaults(domainPath());
    defaults.set("kept", PlistValue::string("before"));
    {
        // Batches nest: only the end of the outer batch writes, so nothing from the inner batch
        // may reach the disk before then.
        const DefaultsFile::WriteBatch outer(defaults);
        {
            const DefaultsFile::WriteBatch inner(defaults);
            defaults.set("first", PlistValue::integer(1));
            defaults.remove("kept");
        }
        defaults.set("second", PlistValue::integer(2));
        EXPECT_FALSE(DefaultsFile(domainPath()).object("first").has_value()) << "written early";
        // Another writer's file does not replace what the batch holds.
        DefaultsFile(domainPath()).set("other", PlistValue::boolean(true));
        EXPECT_EQ(defaults.object("first")->toInteger(), 1) << "reads see the batch";
        EXPECT_FALSE(defaults.object("kept").has_value());
    }
    DefaultsFile reader(domainPath());
    EXPECT_EQ(reader.object("first")->toInteger(), 1);
    EXPECT_EQ(reader.object("second")->toInteger(), 2);
    EXPECT_FALSE(reader.object("kept").has_value());
    // A single file remains after the batch: no temporaries are left behind.
    EXPECT_EQ(filesInDomainFolder(), QStringList{QFileInfo(domainPath()).fileName()});
}

TEST_F(DefaultsFileTest, WriteOntoADirectoryFailsUntilThePathIsFree) {
    // A directory stands where the file should go, so every write fails while the set value stays
    // in memory.
    ASSERT_TRUE(QDir().mkpath(domainPath()));
    DefaultsFile defaults(domainPath());
    defaults.set("key", PlistValue::string("value"));
    EXPECT_TRUE(defaults.lastWriteFailed());
    EXPECT_EQ(defaults.object("key")->toString(), "value");
    EXPECT_EQ(filesInDomainFolder(), QStringList{"dev.tessom.quorvel.plist"});

    ASSERT_TRUE(QDir().rmdir(domainPath()));
    // Removing a missing key changes nothing, yet it still sends the pending write once the
    // directory is gone.
    defaults.remove("missing");
    EXPECT_FALSE(defaults.lastWriteFailed());
    EXPECT_EQ(DefaultsFile(domainPath()).object("key")->toString(), "value");
}

// What a DefaultsFile did, as the app and its banner see it.
struct Observed {
    explicit Observed(DefaultsFile& defaults) {
        QObject::connect(&defaults, &DefaultsFile::saveFailureChanged,
                         [this] { ++failureChanges; });
        QObject::connect(&defaults, &DefaultsFile::keptCopyChanged, [this] { ++keptCopyChanges; });
    }
    int failureChanges = 0;
    int keptCopyChanges = 0;
};

// A file the instance cannot use is moved aside only when it is an unopenable or oversized regular
// file in a writable folder; otherwise it must stay untouched, with the same inode and mode, and a
// save failure is reported. In every case the set value stays readable from memory.
TEST_F(DefaultsFileTest, AFileThatCannotBeUsedIsNeverWrittenOver) {
    PermissionBitsBind permissionsBind;
    const QByteArray original =
        PlistValue::dictionary({{"mine", PlistValue::integer(7)}}).toBinary();
    const QString quorvel = folder() + "/quorvel";
    const auto regularFile = [&](mode_t mode) {
        writeFile(domainPath(), original);
        ::chmod(QFile::encodeName(domainPath()).constData(), mode);
    };
    const struct {
        const char* name;
        std::function<void()> make;
        mode_t folderMode;
        bool movedAside;
    } cases[] = {
        {"unopenable", [&] { regularFile(0); }, 0700, true},
        {"unopenable in a folder that cannot change", [&] { regularFile(0); }, 0500, false},
        {"larger than any settings file",
         [&] {
             regularFile(0600);
             // truncate to largestFile + 1 makes the file one byte too large without writing its
             // contents.
             ASSERT_EQ(::truncate(QFile::encodeName(domainPath()).constData(),
                                  DefaultsFile::largestFile + 1),
                       0);
         },
         0700, true},
        {"a FIFO",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(domainPath()).constData(), 0600), 0); }, 0700,
         false},
        {"a directory", [&] { ASSERT_TRUE(QDir().mkpath(domainPath())); }, 0700, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(QDir().mkpath(quorvel));
        test.make();
        struct stat before {};
        // The status is taken before the folder is locked, with lstat, so the FIFO and the
        // directory are recorded themselves.
        ASSERT_EQ(::lstat(QFile::encodeName(domainPath()).constData(), &before), 0);
        ::chmod(QFile::encodeName(quorvel).constData(), test.folderMode);

        DefaultsFile defaults(domainPath());
        Observed observed(defaults);
        EXPECT_FALSE(defaults.object("mine"));
        defaults.set("key", PlistValue::string("value"));
        EXPECT_EQ(defaults.object("key")->toString(), "value");
        ::chmod(QFile::encodeName(quorvel).constData(), 0700);

        const QStringList aside = QDir(quorvel).entryList({"*.unreadable-*"}, QDir::AllEntries);
        if (test.movedAside) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(defaults.keptCopy(), quorvel + "/" + aside.first());
            EXPECT_EQ(observed.keptCopyChanges, 1);
            EXPECT_TRUE(defaults.saveFailure().isEmpty());
            EXPECT_EQ(DefaultsFile(domainPath()).object("key")->toString(), "value");
        } else {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(defaults.keptCopy().isEmpty());
            EXPECT_FALSE(defaults.saveFailure().isEmpty());
            EXPECT_EQ(observed.failureChanges, 1);
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(domainPath()).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        const QString kept = test.movedAside ? quorvel + "/" + aside.first() : domainPath();
        ::chmod(QFile::encodeName(kept).constData(), 0600);
        // Only a regular file of the original size is compared: the grown file, the FIFO and the
        // directory are skipped.
        if (QFileInfo(kept).isFile() && QFileInfo(kept).size() == original.size()) {
            EXPECT_EQ(readFile(kept), original);
        }
        // The folder is removed so the next case starts with a fresh folder and file.
        std::filesystem::remove_all(quorvel.toStdString());
    }
}

TEST_F(DefaultsFileTest, AnUnreadableFileThatBecomesReadableIsReadNotReplaced) {
    PermissionBitsBind permissionsBind;
    const QString quorvel = folder() + "/quorvel";
    ASSERT_TRUE(QDir().mkpath(quorvel));
    writeFile(domainPath(), PlistValue::dictionary({{"mine", PlistValue::integer(7)}}).toBinary());
    ::chmod(QFile::encodeName(domainPath()).constData(), 0);
    ::chmod(QFile::encodeName(quorvel).constData(), 0500);

    DefaultsFile defaults(domainPath());
    defaults.set("key", PlistValue::string("in memory"));
    EXPECT_TRUE(defaults.lastWriteFailed());

    ::chmod(QFile::encodeName(quorvel).constData(), 0700);
    ::chmod(QFile::encodeName(domainPath()).constData(), 0600);
    // Once permissions return, the file is read, not replaced, and the next write keeps its mine
    // entry beside the new key.
    EXPECT_EQ(defaults.object("mine")->toInteger(), 7);
    defaults.set("key", PlistValue::string("saved"));
    EXPECT_FALSE(defaults.lastWriteFailed());
    DefaultsFile reader(domainPath());
    EXPECT_EQ(reader.object("mine")->toInteger(), 7);
    EXPECT_EQ(reader.object("key")->toString(), "saved");
}

TEST_F(DefaultsFileTest, EachFailureEpisodeIsToldOnceAndEndsWithAWrite) {
    ASSERT_TRUE(QDir().mkpath(domainPath()));
    DefaultsFile defaults(domainPath());
    Observed observed(defaults);
    // Its lines as the app writes them.
    StandardError::writeLinesPlain();
    CapturedErrors errors;
    // Three failed writes in a row count as one failure episode and emit one change.
    for (int change = 0; change < 3; ++change)
        defaults.set("count", PlistValue::integer(change));
    EXPECT_EQ(observed.failureChanges, 1);
    EXPECT_TRUE(defaults.saveFailure().contains(domainPath()))
        << defaults.saveFailure().toStdString();

    ASSERT_TRUE(QDir().rmdir(domainPath()));
    // The retry writes the last value, 2, clears the failure and emits a second change.
    defaults.retryPendingWrite();
    EXPECT_TRUE(defaults.saveFailure().isEmpty());
    EXPECT_EQ(observed.failureChanges, 2);
    EXPECT_EQ(DefaultsFile(domainPath()).object("count")->toInteger(), 2);

    ASSERT_TRUE(QFile::remove(domainPath()));
    ASSERT_TRUE(QDir().mkpath(domainPath()));
    defaults.set("count", PlistValue::integer(3));
    // The second episode adds one more line, so two lines mean one line per episode, not one per
    // failed write.
    const QStringList lines = errors.lines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("Quorvel: cannot save the settings: ")) << line.toStdString();
}

TEST_F(DefaultsFileTest, LeftoverTemporaryFilesOfThisFileAreRemoved) {
    ASSERT_TRUE(QDir().mkpath(folder() + "/quorvel"));
    const QStringList leftovers{".dev.tessom.quorvel.plist.tmp-a1B2c3",
                                ".dev.tessom.quorvel.plist.tmp-zzzzzz"};
    // These are left alone: another file's temporary, a name without the leading dot, a suffix
    // longer than six characters, and the domain file itself.
    const QStringList others{".other.plist.tmp-a1B2c3", "dev.tessom.quorvel.plist.tmp-a1B2c3",
                             ".dev.tessom.quorvel.plist.tmp-toolong", "dev.tessom.quorvel.plist"};
    for (const QString& name : leftovers + others)
        writeFile(folder() + "/quorvel/" + name, "x");
    DefaultsFile(domainPath()).removeLeftoverTemporaries();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(filesInDomainFolder(), expected);
}

TEST(DefaultsFileStandardPath, FollowsXdgConfigHomeElseHome) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/custom/config");
        EXPECT_EQ(DefaultsFile::standardPath(), "/custom/config/quorvel/dev.tessom.quorvel.plist");
    }
    // With the variable absent, empty or relative, the path falls back to HOME/.config.
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/config")}) {
        ScopedEnv config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(DefaultsFile::standardPath(),
                  "/home/someone/.config/quorvel/dev.tessom.quorvel.plist");
    }
}

} // namespace
