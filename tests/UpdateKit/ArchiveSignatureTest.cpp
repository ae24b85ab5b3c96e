#include "UpdateKit/ArchiveSignature.h"

#include "ReleaseTool.h"
#include "TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using UpdateKit::ArchiveSignature;

namespace {

// A key pair and a signed archive made by quorvel-release, as a publisher makes them.
class ArchiveSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        publicKey = QString::fromStdString(
            firstLine(releaseTool({"generate-keys", folder.file("private.key")})));
        std::ofstream(folder.file("update.tar.gz"), std::ios::binary) << "the archive's bytes";
        signature = QString::fromStdString(
            firstLine(releaseTool({"sign", folder.file("private.key"), archive()})));
    }
    std::string archive() const { return folder.file("update.tar.gz"); }

    TemporaryFolder folder;
    QString publicKey;
    QString signature;
};

TEST_F(ArchiveSignatureTest, TheToolsSignatureVerifiesWithItsPublicKey) {
    const auto key = ArchiveSignature::publicKey(publicKey);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->verifyFile(QString::fromStdString(archive()), signature), std::nullopt);
    EXPECT_EQ(firstLine(releaseTool({"public-key", folder.file("private.key")})),
              publicKey.toStdString());
}

TEST_F(ArchiveSignatureTest, RefusesWrongMissingAndMalformedSignatures) {
    const QString otherKey =
        QString::fromStdString(firstLine(releaseTool({"generate-keys", folder.file("other.key")})));
    std::ofstream(folder.file("changed.tar.gz"), std::ios::binary) << "the archive's bytes!";
    QString flipped = signature;
    flipped[3] = flipped[3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    struct Case {
        const char* name;
        QString key;
        std::string file;
        QString signature;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"OtherKey", otherKey, archive(), signature, "does not match"},
        {"ChangedArchive", publicKey, folder.file("changed.tar.gz"), signature, "does not match"},
        {"ChangedSignature", publicKey, archive(), flipped, "does not match"},
        {"NoSignature", publicKey, archive(), QString(), "not signed"},
        {"BlankSignature", publicKey, archive(), QStringLiteral("  "), "not signed"},
        {"NotBase64", publicKey, archive(), QStringLiteral("!!!"), "malformed"},
        {"ShortSignature", publicKey, archive(), QStringLiteral("c2lnbmF0dXJl"), "malformed"},
        {"MissingArchive", publicKey, folder.file("missing"), signature, "could not be read"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto key = ArchiveSignature::publicKey(testCase.key);
        ASSERT_TRUE(key.has_value());
        const auto refusal =
            key->verifyFile(QString::fromStdString(testCase.file), testCase.signature);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->contains(QLatin1String(testCase.message))) << refusal->toStdString();
    }
}

TEST_F(ArchiveSignatureTest, PublicKeyMustBeThirtyTwoBytesOfBase64) {
    for (const char* text :
         {"", "not base64!", "c2hvcnQ=", "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ArchiveSignature::publicKey(QString::fromLatin1(text)).has_value());
    }
}

TEST_F(ArchiveSignatureTest, ToolRefusesToOverwriteAKeyAndKeepsItPrivate) {
    HelperProcess tool;
    tool.program = QUORVEL_BINARY_DIR "/quorvel-release";
    const HelperRun again = tool.run({"generate-keys", folder.file("private.key")});
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(firstLine(releaseTool({"public-key", folder.file("private.key")})),
              publicKey.toStdString());
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("private.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(tool.run({"sign", folder.file("no.key"), archive()}).status, 0);
    EXPECT_NE(tool.run({"item", folder.file("private.key"), archive()}).status, 0);
}

} // namespace
