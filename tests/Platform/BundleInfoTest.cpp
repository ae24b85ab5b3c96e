/*
 * Tests BundleInfo on temporary bundle folders. One test reads the short version with a fallback,
 * across missing, wrong-typed, empty and unparsable entries. The other checks that
 * readWithoutLinks, given an open bundle directory, refuses an Info.plist that is a symbolic link,
 * while read by path follows the link.
 */
#include "Platform/BundleInfo.h"

#include "Platform/posix/FileDescriptor.h"
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Builds an XML property list whose dictionary always holds the identifier dev.example, with the
// given entries spliced in after it; the identifier checks below depend on that key.
std::string infoWith(const std::string& entries) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>dev.example</string>" +
           entries + "</dict></plist>";
}

} // namespace

// The fallback stands in only for an entry that is not there as a text; an empty text is kept.
TEST(BundleInfoTest, TextFallsBackOnlyWhenTheEntryIsNoText) {
    const std::string key = "<key>CFBundleShortVersionString</key>";
    const struct {
        const char* name;
        std::optional<std::string> info;
        const char* expected;
    } cases[] = {
        {"a text", infoWith(key + "<string>3.4</string>"), "3.4"},
        {"an empty text", infoWith(key + "<string/>"), ""},
        {"a number", infoWith(key + "<integer>3</integer>"), "fallback"},
        {"no such key", infoWith(""), "fallback"},
        {"not a property list", key, "fallback"},
        {"no Info.plist", std::nullopt, "fallback"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps an Info.plist from an earlier case out of this one; a
        // case with no text writes no file at all.
        TemporaryFolder folder;
        if (c.info)
            writeFile(folder.file("App.app/Contents/Info.plist"), *c.info);
        const BundleInfo info = BundleInfo::read(QString::fromStdString(folder.file("App.app")));
        EXPECT_EQ(info.shortVersion(QStringLiteral("fallback")), QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST(BundleInfoTest, ReadingWithoutLinksRefusesALinkedInfoFile) {
    TemporaryFolder folder;
    writeFile(folder.file("Elsewhere.plist"), infoWith(""));
    std::filesystem::create_directories(folder.file("Linked.app/Contents"));
    std::filesystem::create_symlink(folder.file("Elsewhere.plist"),
                                    folder.file("Linked.app/Contents/Info.plist"));
    writeFile(folder.file("Plain.app/Contents/Info.plist"), infoWith(""));

    // The path-based read follows the link and finds the identifier, so the empty result below
    // comes from refusing the link, not from an unreadable file.
    EXPECT_EQ(BundleInfo::read(QString::fromStdString(folder.file("Linked.app"))).identifier(),
              QStringLiteral("dev.example"));
    for (const auto& [bundle, identifier] :
         {std::pair{"Linked.app", ""}, std::pair{"Plain.app", "dev.example"}}) {
        // The bundle is opened as a directory and passed on as a descriptor; readWithoutLinks gets
        // only this descriptor, no path.
        const Posix::FileDescriptor open(
            ::open(folder.file(bundle).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(open.isOpen());
        EXPECT_EQ(BundleInfo::readWithoutLinks(open.get()).identifier(),
                  QString::fromLatin1(identifier))
            << bundle;
    }
}
