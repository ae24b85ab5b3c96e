/*
 * Tests desktopExtension, which packs the app's MCP server into a zip package with a manifest. It
 * checks the entry names, order, modes and content, and the version read from the bundle's version
 * text. It also checks that every package gets a new private folder, that each failure has a
 * described error, and that no file descriptor is left open. readPackage unpacks a package through
 * libarchive, so the checks see it as an unpacker would.
 */
#include "HandoffBundle.h"
#include "support/handoff/AgentHandoff.h"

#include <QDir>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

using namespace AgentHandoff;

struct PackageEntry {
    mode_t mode = 0;
    std::string bytes;
};

// The package as an unpacker sees it: every entry in archive order, with its mode and content.
std::vector<std::pair<std::string, PackageEntry>> readPackage(const QString& path) {
    // The custom deleter frees the reader on every return, including the early one after a failed
    // open.
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                  archive_read_free);
    archive_read_support_format_zip(reader.get());
    std::vector<std::pair<std::string, PackageEntry>> entries;
    // A file that does not open as a zip gives an empty list, which the tests catch through their
    // checks on names and size.
    if (archive_read_open_filename(reader.get(), path.toLocal8Bit().constData(), 4096) !=
        ARCHIVE_OK)
        return entries;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        PackageEntry content{archive_entry_mode(entry), {}};
        char buffer[4096];
        // Reads 4096-byte blocks until archive_read_data returns 0 at the end of the entry or a
        // negative value on error.
        for (la_ssize_t size; (size = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0;)
            content.bytes.append(buffer, size);
        entries.emplace_back(archive_entry_pathname(entry), content);
    }
    return entries;
}

std::vector<std::string> namesOf(const std::vector<std::pair<std::string, PackageEntry>>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.first);
    return names;
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    ::stat(path.toLocal8Bit().constData(), &status);
    // Only the permission and special bits are kept. The result of stat is ignored, so a failed
    // stat yields 0 from the zeroed struct.
    return status.st_mode & 07777;
}

class DesktopExtensionTest : public ::testing::Test {
protected:
    QString build() {
        return desktopExtension(QStringLiteral("Quorvel"), executable(),
                                QString::fromStdString(bundle.handoffDirectory()));
    }
    QString executable() const { return QString::fromStdString(bundle.executable()); }

    HandoffBundle bundle;
};

TEST_F(DesktopExtensionTest, PackageHoldsManifestServerAndLicences) {
    // The element is written as given, and its string 2.4.1 becomes the manifest's version.
    bundle.writeShortVersion("<string>2.4.1</string>");
    bundle.writeLicences("notices\n");
    const QString package = build();

    const auto entries = readPackage(package);
    EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"manifest.json", "server/quorvel-mcp",
                                                          "THIRD-PARTY-LICENSES.txt"}));
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[1].second.bytes, HandoffBundle::serverBytes);
    // A regular file with mode 0755, so the packaged server keeps its executable bits.
    EXPECT_EQ(entries[1].second.mode, mode_t(S_IFREG | 0755));
    EXPECT_EQ(entries[2].second.bytes, "notices\n");

    const std::string bundlePath = bundle.bundle();
    const nlohmann::json expected = {
        {"manifest_version", "0.3"},
        {"name", "quorvel-mcp"},
        {"display_name", "Quorvel"},
        {"version", "2.4.1"},
        {"description", "Control the installed Quorvel app through native MCP tools."},
        {"author", {{"name", "Tessom"}, {"url", "https://tessom.dev"}}},
        {"compatibility", {{"platforms", {"linux"}}}},
        {"tools_generated", true},
        {"server",
         {{"type", "binary"},
          {"entry_point", "server/quorvel-mcp"},
          {"mcp_config",
           {{"command", "${__dirname}/server/quorvel-mcp"}, {"args", {"--app", bundlePath}}}}}},
    };
    EXPECT_EQ(nlohmann::json::parse(entries[0].second.bytes), expected);
    // Written pretty-printed, slashes as they are.
    EXPECT_NE(entries[0].second.bytes.find("\n  \"author\": {"), std::string::npos);
    EXPECT_NE(entries[0].second.bytes.find("\"entry_point\": \"server/quorvel-mcp\""),
              std::string::npos);
}

TEST_F(DesktopExtensionTest, WithoutLicencesOrVersionTextThePackageFallsBack) {
    const struct {
        const char* name;
        std::optional<std::string> plistElement;
        std::string version;
    } cases[] = {
        {"no Info.plist", std::nullopt, "1.0.0"},
        {"a number", "<integer>3</integer>", "1.0.0"},
        {"a text", "<string>0.9</string>", "0.9"},
    };
    // The cases share one bundle, in order. Only a string element supplies the version, and the
    // others fall back to 1.0.0. Without a licence file the package has two entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plistElement)
            bundle.writeShortVersion(*c.plistElement);
        const auto entries = readPackage(build());
        EXPECT_EQ(namesOf(entries),
                  (std::vector<std::string>{"manifest.json", "server/quorvel-mcp"}));
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(nlohmann::json::parse(entries[0].second.bytes)["version"], c.version);
    }
}

TEST_F(DesktopExtensionTest, EachPackageGetsItsOwnPrivateFolder) {
    const QString first = build();
    const QString second = build();
    const QFileInfo folder(QFileInfo(first).path());
    // Two builds land in different folders. Each folder name is 36 characters long and in upper
    // case.
    EXPECT_NE(folder.filePath(), QFileInfo(second).path());
    EXPECT_EQ(folder.fileName(), folder.fileName().toUpper());
    EXPECT_EQ(folder.fileName().size(), 36);
    // The package's folder and every folder made for it are the user's alone.
    for (const QString& path : {folder.filePath(), folder.path(), QFileInfo(folder.path()).path()})
        EXPECT_EQ(modeOf(path), 0700U) << path.toStdString();
    // Nothing but the package is left beside it.
    EXPECT_EQ(QDir(folder.filePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("quorvel.mcpb")});
}

TEST_F(DesktopExtensionTest, FailuresAreDescribed) {
    // A regular file named blocker makes creating blocker/handoff fail, and the system's "Not a
    // directory" text ends the message.
    std::ofstream(bundle.folder().file("blocker")) << "a file where a folder should be";
    try {
        desktopExtension(QStringLiteral("Quorvel"), executable(),
                         QString::fromStdString(bundle.folder().file("blocker/handoff")));
        ADD_FAILURE() << "a folder under a file was made";
    } catch (const Error& error) {
        EXPECT_TRUE(error.localizedDescription().startsWith(
            QStringLiteral("Could not create the folder “")));
        EXPECT_TRUE(error.localizedDescription().endsWith(QStringLiteral("Not a directory.")));
    }

    std::filesystem::remove(bundle.server());
    try {
        build();
        ADD_FAILURE() << "a package without a server was made";
    } catch (const Error& error) {
        // With the server removed, the error text names the server's path.
        EXPECT_TRUE(error.localizedDescription().contains(QString::fromStdString(bundle.server())));
    }
}

std::size_t openDescriptors() {
    // Counts the entries of /proc/self/fd. The iterator's own descriptor is open during both
    // counts, so it cancels out.
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                     std::filesystem::directory_iterator()));
}

// The files put into the package are read through descriptors of their own, closed whether the
// read worked or not (a folder in the server's place opens but cannot be read).
TEST_F(DesktopExtensionTest, ReadingTheSourcesLeavesNoDescriptorOpen) {
    bundle.writeLicences("notices\n");
    // One build runs before the baseline, so anything opened on first use and then kept is
    // included in both counts.
    build();
    const std::size_t before = openDescriptors();
    build();
    EXPECT_EQ(openDescriptors(), before);

    std::filesystem::remove(bundle.server());
    std::filesystem::create_directory(bundle.server());
    // Reading the folder at the server's path fails, so build throws, and the count must still
    // match.
    EXPECT_THROW(build(), Error);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(DesktopExtensionTest, WithoutTheBackendModuleNothingIsMadeAndTheReasonIsTold) {
    std::filesystem::remove(bundle.backendModule());
    try {
        build();
        ADD_FAILURE() << "a package was made without the module that writes it";
    } catch (const Error& error) {
        const QString text = error.localizedDescription();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The Claude extension could not be created. "
                                                   "A part of the app is missing or damaged")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(bundle.backendModule())))
            << text.toStdString();
    }
    // Besides the error naming the missing module's path, no handoff directory is left behind.
    EXPECT_FALSE(std::filesystem::exists(bundle.handoffDirectory()));
}

} // namespace
