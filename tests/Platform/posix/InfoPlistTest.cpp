#include "Platform/posix/InfoPlist.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using Strings = std::map<std::string, std::string>;

const std::vector<std::string> keys = {"CFBundleIdentifier", "CFBundleShortVersionString"};

std::string xmlInfo(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" +
           entries + "</dict></plist>\n";
}

std::string binaryInfo(const std::string& identifier, const std::string& version) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string(identifier.c_str()));
    plist_dict_set_item(root, "CFBundleShortVersionString", plist_new_string(version.c_str()));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string result(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

class InfoPlistTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(root.file("App.app/Contents")); }
    std::string info() const { return root.file("App.app/Contents/Info.plist"); }
    void writeInfo(const std::string& bytes) const {
        std::ofstream(info(), std::ios::binary | std::ios::trunc) << bytes;
    }
    Strings read() const { return InfoPlist::strings(root.file("App.app"), keys); }

    TemporaryFolder root;
};

TEST_F(InfoPlistTest, TextValuesOfXMLAndBinaryFiles) {
    const struct {
        const char* name;
        std::string bytes;
        Strings expected;
    } cases[] = {
        {"XML",
         xmlInfo("<key>CFBundleIdentifier</key><string>dev.tessom.quorvel</string>"
                 "<key>CFBundleShortVersionString</key><string>1.2.3</string>"
                 "<key>CFBundleVersion</key><string>7</string>"),
         {{"CFBundleIdentifier", "dev.tessom.quorvel"}, {"CFBundleShortVersionString", "1.2.3"}}},
        {"binary",
         binaryInfo("dev.tessom.quorvel", "4.5"),
         {{"CFBundleIdentifier", "dev.tessom.quorvel"}, {"CFBundleShortVersionString", "4.5"}}},
        {"a value of another type is absent",
         xmlInfo("<key>CFBundleIdentifier</key><integer>3</integer>"
                 "<key>CFBundleShortVersionString</key><string>1.0</string>"),
         {{"CFBundleShortVersionString", "1.0"}}},
        {"an empty text is a text",
         xmlInfo("<key>CFBundleIdentifier</key><string></string>"),
         {{"CFBundleIdentifier", ""}}},
        {"not a dictionary", R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)", {}},
        {"not a property list", "CFBundleIdentifier = x", {}},
        {"empty", "", {}},
    };
    for (const auto& scenario : cases) {
        writeInfo(scenario.bytes);
        EXPECT_EQ(read(), scenario.expected) << scenario.name;
        EXPECT_EQ(InfoPlist::stringsIn(scenario.bytes, keys), scenario.expected) << scenario.name;
    }
}

// libplist keeps such a text's length apart from its bytes; an accessor that compares the two
// asserts, so a damaged file would end the program.
TEST_F(InfoPlistTest, ATextWithANulByteDoesNotEndTheReader) {
    // A binary property list stores an ASCII text as it is, so the marker becomes a NUL byte.
    std::string binary = binaryInfo("dev#tessom", "1.0");
    binary[binary.find('#')] = '\0';
    const std::string xml = xmlInfo("<key>CFBundleIdentifier</key><string>dev&#0;tessom</string>"
                                    "<key>CFBundleShortVersionString</key><string>1.0</string>");
    writeInfo(binary);
    const Strings values = read();
    ASSERT_EQ(values.count("CFBundleIdentifier"), 1u);
    EXPECT_EQ(values.at("CFBundleIdentifier").rfind("dev", 0), 0u);
    EXPECT_EQ(values.at("CFBundleShortVersionString"), "1.0");
    // The XML reader refuses the character outright: damage, not a text.
    writeInfo(xml);
    EXPECT_EQ(read(), Strings());
}

TEST_F(InfoPlistTest, NothingFromWhatIsNotASmallRegularFile) {
    EXPECT_EQ(InfoPlist::strings(root.file("Missing.app"), keys), Strings());
    EXPECT_EQ(InfoPlist::strings("", keys), Strings());
    const std::string filler = "<key>Filler</key><string>" + std::string(1024 * 1024, 'x') +
                               "</string><key>CFBundleIdentifier</key><string>big</string>";
    writeInfo(xmlInfo(filler));
    EXPECT_EQ(read(), Strings()) << "too large";
    fs::remove(info());
    fs::create_directory(info());
    EXPECT_EQ(read(), Strings()) << "a folder";
    fs::remove(info());
    ASSERT_EQ(::mkfifo(info().c_str(), 0600), 0);
    EXPECT_EQ(read(), Strings()) << "a FIFO nobody writes to";
}

} // namespace
