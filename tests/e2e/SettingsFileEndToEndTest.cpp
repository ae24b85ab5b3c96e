/*
 * Checks that the real app, driven through its helper command, keeps settings domain files it did
 * not write and recovers around them. Each test builds an AppHome, which is a private config and
 * runtime tree with an isolated environment. It then prepares or disturbs the domain file and
 * starts the app with start(), which waits until `status` succeeds. Finally it issues helper
 * commands and reads the file back through domain() and savedNicknames(). The cases are hostile
 * files, a full disk inside a private mount namespace, and SIGKILL during a burst of additions.
 */
#include "AppProcess.h"
#include "BinaryPlistBuilder.h"
#include "HelperProcess.h"
#include "PermissionBitsBind.h"
#include "Platform/PlistValue.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// An empty array stands both for a file that cannot be opened and for an empty one, so domain()
// and savedNicknames() treat an unreadable file as holding nothing.
QByteArray contents(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const fs::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// lstat describes a link or FIFO itself rather than what it leads to, so the cases compare the
// very path the app found.
struct stat statusOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// The same device and inode means the same file object, so a renamed file still matches. Size,
// mode and nanosecond modification time must also agree, so a file rewritten in place or chmodded
// does not.
bool sameFile(const struct stat& left, const struct stat& right) {
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino &&
           left.st_size == right.st_size && left.st_mode == right.st_mode &&
           left.st_mtim.tv_sec == right.st_mtim.tv_sec &&
           left.st_mtim.tv_nsec == right.st_mtim.tv_nsec;
}

// The domain file's dictionary, empty while it cannot be read.
PlistValue::Dictionary domain(const fs::path& path) {
    const auto value = PlistValue::fromBytes(contents(path));
    return value ? value->toDictionary() : PlistValue::Dictionary();
}

// The nicknames of the saved cities in a domain file.
std::set<QString> savedNicknames(const fs::path& path) {
    std::set<QString> nicknames;
    const PlistValue::Dictionary entries = domain(path);
    // The saved cities are a second plist stored as a data value under this key and parsed on its
    // own. A missing key, unparseable data or an entry without customLabel each add nothing.
    const auto zones = entries.find(QStringLiteral("quorvel.zones"));
    if (zones == entries.end())
        return nicknames;
    if (const auto list = PlistValue::fromBytes(zones->second.toData()))
        for (const PlistValue& zone : list->toArray()) {
            const auto& fields = zone.toDictionary();
            const auto label = fields.find(QStringLiteral("customLabel"));
            if (label != fields.end())
                nicknames.insert(label->second.toString());
        }
    return nicknames;
}

// The name only has to contain `part` somewhere. A missing or unreadable folder ends the iteration
// through the error code and yields an empty list.
std::vector<fs::path> entriesContaining(const fs::path& folder, const std::string& part) {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().string().find(part) != std::string::npos)
            found.push_back(entry.path());
    return found;
}

// A home of the app's own (config and runtime folders) and the helper that talks to it there.
class AppHome {
public:
    // The config folder must exist before the app starts. The helper gets every assignment of the
    // app's isolated environment, then the bus and display variable names on their own, without a
    // value.
    AppHome() {
        fs::create_directories(configFolder());
        for (const auto& [name, value] : m_environment)
            m_helper.environment.push_back(name + "=" + value);
        for (const char* unset : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            m_helper.environment.emplace_back(unset);
    }

    fs::path configFolder() const { return fs::path(m_root.file("config")) / "quorvel"; }
    fs::path domainPath() const { return configFolder() / "dev.tessom.quorvel.plist"; }
    fs::path channel() const {
        return fs::path(m_root.file("runtime")) / "T3QXN7WD2V.dev.tessom.quorvel.agent" /
               "AgentControl";
    }
    std::string errors() const { return contents(stderrPath()).toStdString(); }

    // Starts the app and waits until it answers `status`.
    std::unique_ptr<AppProcess> start() {
        // The counter gives each launch its own output base (app1, app2, ...). stderrPath() reads
        // the same counter, so after a third start errors() reads app3.stderr.
        ++m_launches;
        auto app = std::make_unique<AppProcess>(m_environment, std::vector<std::string>{},
                                                m_root.file("app" + std::to_string(m_launches)));
        // EXPECT rather than ASSERT: a start that never answers is reported, yet the process is
        // still returned to the test.
        EXPECT_TRUE(eventually([&] { return run({"status"}).status == 0; })) << errors();
        return app;
    }
    HelperRun run(const std::vector<std::string>& arguments) const {
        return m_helper.run(arguments);
    }
    // Sets ("NAME=value") a variable of the helper's environment.
    void setHelperVariable(const std::string& assignment) {
        m_helper.environment.push_back(assignment);
    }

private:
    fs::path stderrPath() const {
        return m_root.file("app" + std::to_string(m_launches) + ".stderr");
    }

    TemporaryFolder m_root;
    // Declared after m_root, whose path it needs. Members are built in declaration order, so
    // moving this above m_root would read a folder not yet built.
    AppProcess::Environment m_environment = AppProcess::isolatedEnvironment(m_root.path());
    HelperProcess m_helper;
    int m_launches = 0;
};

// The callback adds the value's objects and returns the value's index. The key is added next and
// the dictionary last, and that last index becomes the root handed to bytes().
QByteArray dictionaryHolding(const QByteArray& key,
                             const std::function<int(BinaryPlistBuilder&)>& value) {
    BinaryPlistBuilder objects;
    const int valueObject = value(objects);
    const int keyObject = objects.add(BinaryPlistBuilder::ascii(key));
    return objects.bytes(objects.add(BinaryPlistBuilder::dictionary(keyObject, valueObject)));
}

QByteArray deeplyNested() {
    return dictionaryHolding("quorvel.zones", [](BinaryPlistBuilder& objects) {
        // An empty array wrapped 24,999 more times, making 25,000 nested arrays in all under the
        // zones key.
        int inner = objects.add(BinaryPlistBuilder::array({}));
        for (int level = 1; level < 25'000; ++level)
            inner = objects.add(BinaryPlistBuilder::array({inner}));
        return inner;
    });
}

QByteArray stringWithNul() {
    return dictionaryHolding("quorvel.format", [](BinaryPlistBuilder& objects) {
        // A UTF-16 string with a NUL character between its two letters, stored under the format
        // key.
        return objects.add(BinaryPlistBuilder::utf16(QStringLiteral("é\u0000x")));
    });
}

QByteArray junk() {
    std::mt19937 random(14);
    QByteArray bytes(4096, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// movedAside means the file is renamed to a name containing .unreadable- and a fresh one is
// written. refused means the path stays untouched and saving fails. recovery means the file stays
// and city changes wait for `cities recover`.
enum class Outcome { movedAside, refused, recovery };

} // namespace

// Settings files no app wrote: the app starts, serves the channel, keeps the file as it found it
// and says what happened.
TEST(SettingsFileEndToEnd, HostileSettingsFilesNeitherStopTheAppNorGetLost) {
    // Root reads a mode-000 file anyway; without these capabilities the app cannot, like a user
    // facing a file a run under sudo left behind.
    static PermissionBitsBind permissionBitsBind(true);
    const QByteArray valid =
        PlistValue::dictionary({{"quorvel.seeded", PlistValue::boolean(true)},
                                {"quorvel.separator", PlistValue::string("dot")}})
            .toBinary();
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        Outcome outcome;
    } cases[] = {
        {"unopenable",
         [&](const fs::path& path) {
             // The bytes would parse, so only the missing read permission makes this case fail.
             writeBytes(path, valid);
             ::chmod(path.c_str(), 0);
         },
         Outcome::movedAside},
        {"FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         Outcome::refused},
        {"directory", [](const fs::path& path) { fs::create_directory(path); }, Outcome::refused},
        {"deep nesting", [](const fs::path& path) { writeBytes(path, deeplyNested()); },
         Outcome::movedAside},
        {"NUL in a string", [](const fs::path& path) { writeBytes(path, stringWithNul()); },
         Outcome::movedAside},
        {"NaN as the saved list",
         [](const fs::path& path) {
             writeBytes(path,
                        PlistValue::dictionary({{"quorvel.zones", PlistValue::real(notANumber)}})
                            .toBinary());
         },
         Outcome::recovery},
        {"truncated", [&](const fs::path& path) { writeBytes(path, valid.left(valid.size() / 2)); },
         Outcome::movedAside},
        {"junk", [](const fs::path& path) { writeBytes(path, junk()); }, Outcome::movedAside},
        {"200 MB",
         [](const fs::path& path) {
             // The binary plist header, then zeros up to 200 MiB (209,715,200 bytes), since
             // truncate extends a file with zeros.
             writeBytes(path, "bplist00");
             ASSERT_EQ(::truncate(path.c_str(), 200 * 1024 * 1024), 0);
         },
         Outcome::movedAside},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        AppHome home;
        test.make(home.domainPath());
        const struct stat original = statusOf(home.domainPath());

        auto app = home.start();
        switch (test.outcome) {
        case Outcome::movedAside: {
            // Exactly one file was set aside, and it is the original inode with its metadata
            // unchanged: it was renamed, not copied or rewritten.
            const auto aside = entriesContaining(home.configFolder(), ".unreadable-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(sameFile(statusOf(aside.front()), original));
            EXPECT_NE(home.errors().find("it is kept as " + aside.front().string()),
                      std::string::npos)
                << home.errors();
            // The nickname is absent first and present after the add, which shows the app writes a
            // new domain file in the original's place.
            EXPECT_FALSE(savedNicknames(home.domainPath()).count("x"));
            EXPECT_EQ(home.run({"cities", "add", "Asia/Tokyo", "--nickname", "x"}).status, 0);
            EXPECT_TRUE(savedNicknames(home.domainPath()).count("x"));
            break;
        }
        case Outcome::refused:
            // A FIFO or folder at the domain path stays as it was. Even an add answered with
            // success writes nothing there.
            EXPECT_TRUE(sameFile(statusOf(home.domainPath()), original));
            EXPECT_NE(home.errors().find("cannot save the settings: "), std::string::npos)
                << home.errors();
            EXPECT_EQ(home.run({"cities", "add", "Asia/Tokyo"}).status, 0);
            EXPECT_TRUE(sameFile(statusOf(home.domainPath()), original));
            break;
        case Outcome::recovery: {
            // The NaN case leaves the file readable but the saved list unusable, so a change is
            // refused and the NaN must still be on disk.
            const HelperRun refused = home.run({"cities", "add", "Asia/Tokyo"});
            EXPECT_EQ(refused.standardError,
                      "Saved city data needs recovery in Settings; no changes made.\n");
            EXPECT_TRUE(std::isnan(domain(home.domainPath())["quorvel.zones"].toReal()));
            // Recovery confirms with an empty list and keeps the bad value under exactly one key
            // beginning with quorvel.zones.recovery.
            const HelperRun recovered = home.run({"cities", "recover", "--confirm"});
            EXPECT_EQ(recovered.status, 0) << recovered.standardError;
            EXPECT_EQ(recovered.standardOutput, "[]\n");
            int copies = 0;
            for (const auto& [key, value] : domain(home.domainPath()))
                if (key.startsWith("quorvel.zones.recovery.") && std::isnan(value.toReal()))
                    ++copies;
            EXPECT_EQ(copies, 1);
            break;
        }
        }
        EXPECT_TRUE(app->running());
    }
}

// Changes made while the disk is full stay in the running app and reach the file once there is
// room again, at the latest when the app quits. The full disk is a small tmpfs mounted in a mount
// namespace of this test process only.
TEST(SettingsFileEndToEnd, ChangesMadeOnAFullDiskAreSavedWhenRoomReturns) {
    // The home is built before the namespace change. unshare needs privilege, and making /
    // recursively private keeps the mounts below from reaching the rest of the system.
    AppHome home;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here (needs root)";
    // A 64 KiB tmpfs over the config folder, mounted before the app starts so that its domain file
    // lives in it.
    ASSERT_EQ(::mount("tmpfs", home.configFolder().c_str(), "tmpfs", 0, "size=64k,mode=0700"), 0);
    // A null shared_ptr with a deleter acts as a scope guard: the deleter runs when the test ends,
    // even when an ASSERT returns early.
    const auto unmount = std::shared_ptr<void>(
        nullptr, [&](void*) { ::umount2(home.configFolder().c_str(), MNT_DETACH); });

    auto app = home.start();
    const fs::path filler = home.configFolder() / "filler";
    {
        // Writes 4 KiB blocks until write stops returning a positive count, which leaves the tmpfs
        // with no room for a saved file.
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    // The add succeeds, the file lacks it, the log has the save error and `cities list` still
    // shows it: the change is kept by the running app.
    const HelperRun added = home.run({"cities", "add", "Asia/Tokyo", "--nickname", "Full"});
    EXPECT_EQ(added.status, 0) << added.standardError;
    EXPECT_FALSE(savedNicknames(home.domainPath()).count("Full"));
    EXPECT_NE(home.errors().find("cannot save the settings: "), std::string::npos) << home.errors();
    EXPECT_NE(home.run({"cities", "list"}).standardOutput.find("Full"), std::string::npos);

    // Room returns, and the quit must write the pending change before it exits with status 0.
    fs::remove(filler);
    EXPECT_EQ(home.run({"app", "quit"}).status, 0);
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
    EXPECT_TRUE(savedNicknames(home.domainPath()).count("Full"));
}

// The app killed while it answers a stream of changes: the file stays readable, every change
// the helper saw acknowledged is in it, and the next start removes the temporary files of the
// writes it cut short.
TEST(SettingsFileEndToEnd, KillsDuringBurstsLoseNoAcknowledgedChange) {
    AppHome home;
    // The change in flight when the app dies gets no answer; its helper need not wait long.
    home.setHelperVariable("QUORVEL_HELPER_TIMEOUT_MS=2000");
    // Gathers every acknowledged nickname from all rounds, so a later round that loses an earlier
    // round's change fails too.
    std::set<QString> acknowledged;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Whether or not this round's kill cut a write short, the next start finds leftovers.
        if (round > 0) {
            writeBytes(home.configFolder() / ".dev.tessom.quorvel.plist.tmp-Ab12Cd", "partial");
            writeBytes(home.channel() / ".0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.response.tmp-Ab12Cd",
                       "{");
            writeBytes(home.channel() / ".connection.json.tmp-Ab12Cd", "{");
        }
        auto app = home.start();
        EXPECT_TRUE(entriesContaining(home.configFolder(), ".tmp-").empty());
        EXPECT_TRUE(entriesContaining(home.channel(), ".tmp-").empty());

        // Counts every answer, failed ones included. It paces the kill, not the checks.
        std::atomic<int> answered = 0;
        std::atomic<bool> stop = false;
        std::vector<QString> confirmed;
        // Only the burst thread writes `confirmed`; it is read after join(), which orders those
        // writes before the read.
        std::thread burst([&] {
            for (int change = 0; !stop; ++change) {
                const QString nickname = QStringLiteral("r%1-%2").arg(round).arg(change);
                if (home.run({"cities", "add", "Asia/Tokyo", "--nickname", nickname.toStdString()})
                        .status == 0)
                    confirmed.push_back(nickname);
                ++answered;
            }
        });
        // A different point in the burst each round.
        EXPECT_TRUE(eventually([&] { return answered >= 3 + round * 2; }));
        // Round r kills after at least 3 + 2r answers, so 3 in round 0 and 17 in round 7. The stop
        // flag is set only after the app has exited, so the burst keeps sending until then.
        app->signal(SIGKILL);
        app->waitForExit(std::chrono::seconds(15));
        stop = true;
        burst.join();

        // Every nickname acknowledged so far, in this round or an earlier one, must be in the file
        // read after the kill.
        const std::set<QString> saved = savedNicknames(home.domainPath());
        acknowledged.insert(confirmed.begin(), confirmed.end());
        for (const QString& nickname : acknowledged)
            EXPECT_TRUE(saved.count(nickname)) << nickname.toStdString();
    }
}
