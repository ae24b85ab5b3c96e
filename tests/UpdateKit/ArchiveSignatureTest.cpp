/*
 * Checks ArchiveSignature against keys and signatures produced by the release tool, run as a
 * separate program. SetUp generates a key pair, taking the public key from the tool's first output
 * line. It then writes a small archive and signs it, so each test starts with a matching key, file
 * and signature. Verification parses the key text with ArchiveSignature::publicKey, then calls
 * verifyFile with a LibraryBackend. An empty optional means the signature holds; any QString is a
 * refusal whose wording the tests match. The last test checks the tool's own refusals and the
 * private key file's mode.
 */
#include "UpdateKit/ArchiveSignature.h"

#include "ReleaseTool.h"
#include "TemporaryFolder.h"
#include "UpdateKit/backend/LibraryBackend.h"

#include <fstream>
#include <gtest/gtest.h>

using UpdateKit::ArchiveSignature;

namespace {

// A key pair and a signed archive made by quorvel-release, as a publisher makes them.
class ArchiveSignatureTest : public ::testing::Test {
protected:
    // The order matters: sign reads the private key that generate-keys has just written.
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
    UpdateKit::LibraryBackend backend;
};

TEST_F(ArchiveSignatureTest, TheToolsSignatureVerifiesWithItsPublicKey) {
    const auto key = ArchiveSignature::publicKey(publicKey);
    ASSERT_TRUE(key.has_value());
    // The public-key command run on the same private key must print the key that generate-keys
    // printed.
    EXPECT_EQ(key->verifyFile(QString::fromStdString(archive()), signature, backend), std::nullopt);
    EXPECT_EQ(firstLine(releaseTool({"public-key", folder.file("private.key")})),
              publicKey.toStdString());
}

TEST_F(ArchiveSignatureTest, RefusesWrongMissingAndMalformedSignatures) {
    const QString otherKey =
        QString::fromStdString(firstLine(releaseTool({"generate-keys", folder.file("other.key")})));
    std::ofstream(folder.file("changed.tar.gz"), std::ios::binary) << "the archive's bytes!";
    QString flipped = signature;
    // Changes one base64 character to A, or to B when it already is A, so the decoded signature
    // always differs.
    flipped[3] = flipped[3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    struct Case {
        const char* name;
        QString key;
        std::string file;
        QString signature;
        const char* message;
    };
    // An empty or all-white-space signature counts as unsigned. Text that is not base64, or the
    // short one, is malformed. An unreadable archive is reported as such rather than as a
    // mismatch.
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
        // Every key here parses, so each refusal comes from verifyFile.
        ASSERT_TRUE(key.has_value());
        const auto refusal =
            key->verifyFile(QString::fromStdString(testCase.file), testCase.signature, backend);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->contains(QLatin1String(testCase.message))) << refusal->toStdString();
    }
}

// Strict base64 of exactly 32 bytes: the standard alphabet, its padding, and the one spelling of
// those bytes; white space only around it.
TEST_F(ArchiveSignatureTest, PublicKeyMustBeThirtyTwoBytesOfBase64) {
    // 44 characters ending in a single '=', the standard base64 length for 32 bytes.
    const QString zeros = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    struct Case {
        const char* name;
        QString text;
        bool accepted;
    };
    // Each rejected variant changes one thing. UnusedBitsSet changes index 42, the last character
    // before the pad, whose two lowest bits lie past the 32nd byte, so it is a second spelling.
    // InnerSpace puts white space inside rather than around. URLAlphabet swaps in a character from
    // the other base64 alphabet.
    const std::vector<Case> cases = {
        {"ThirtyTwoBytes", zeros, true},
        {"AroundWhiteSpace", QStringLiteral(" ") + zeros + QStringLiteral("\n"), true},
        {"Empty", QString(), false},
        {"NotBase64", QStringLiteral("not base64!"), false},
        {"FiveBytes", QStringLiteral("c2hvcnQ="), false},
        {"ThirtyThreeBytes", QStringLiteral("QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB"), false},
        {"WithoutPadding", zeros.chopped(1), false},
        {"UnusedBitsSet", QString(zeros).replace(42, 1, QLatin1Char('B')), false},
        {"InnerSpace", QString(zeros).insert(20, QLatin1Char(' ')), false},
        {"URLAlphabet", QString(zeros).replace(0, 1, QLatin1Char('-')), false},
        {"TextAfterPadding", zeros + QLatin1Char('A'), false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(ArchiveSignature::publicKey(testCase.text).has_value(), testCase.accepted);
    }
}

TEST_F(ArchiveSignatureTest, ToolRefusesToOverwriteAKeyAndKeepsItPrivate) {
    // HelperProcess reports each run's exit status, so failing commands can be checked here.
    HelperProcess tool;
    tool.program = QUORVEL_BINARY_DIR "/quorvel-release";
    // A second generate-keys on an existing key file must fail. The public-key check that follows
    // confirms the first key is unchanged.
    const HelperRun again = tool.run({"generate-keys", folder.file("private.key")});
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(firstLine(releaseTool({"public-key", folder.file("private.key")})),
              publicKey.toStdString());
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("private.key").c_str(), &info), 0);
    // Only the owner may read and write the private key.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Signing with a key file that does not exist, and an unknown command, must also exit with a
    // non-zero status.
    EXPECT_NE(tool.run({"sign", folder.file("no.key"), archive()}).status, 0);
    EXPECT_NE(tool.run({"item", folder.file("private.key"), archive()}).status, 0);
}

} // namespace
