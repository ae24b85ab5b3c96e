/*
 * Tests UpdateBackendModule::load and path, first with the build's own bundle and then with
 * bundles whose module file is absent, filled with junk, or a link to another build's module. A
 * good load returns a backend pointer, and a second load returns the same one. That backend then
 * writes a zip, extracts it and rejects a bogus signature. A bad load returns a null backend and
 * an error that opens with a fixed sentence and names both the cause and the module's path.
 */
#include "UpdateKit/UpdateBackendModule.h"

#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using UpdateKit::UpdateBackendModule::load;
using UpdateKit::UpdateBackendModule::path;

namespace {

// The build's bundle holds a module that loads and does the work; a bundle whose module is
// missing, damaged or made by another build gets the reason instead, and no crash.
TEST(UpdateBackendModuleTest, TheBundlesModuleWritesAndUnpacksArchives) {
    const auto loaded = load(QStringLiteral(QUORVEL_BUNDLE_DIR));
    ASSERT_NE(loaded.backend, nullptr) << loaded.error.toStdString();
    // The second load must return the very pointer of the first, so repeated loads share one
    // backend.
    EXPECT_EQ(load(QStringLiteral(QUORVEL_BUNDLE_DIR)).backend, loaded.backend) << "loaded once";

    TemporaryFolder folder;
    const QString zip = QString::fromStdString(folder.file("package.zip"));
    // A single entry with mode 0755. The extraction below must keep the owner's execute bit from
    // that mode.
    ASSERT_TRUE(loaded.backend->writeZip(
        zip, {{QStringLiteral("bin/tool"), QByteArrayLiteral("#!/bin/sh\n"), 0755, 0}}));
    const QString unpacked = QString::fromStdString(folder.file("unpacked"));
    QDir().mkdir(unpacked);
    UpdateKit::CancelFlag notCancelled;
    // An empty result means the extraction succeeded, and the file checks below confirm it.
    EXPECT_EQ(
        loaded.backend->extract(zip, unpacked, UpdateKit::UpdateLimits::standard(), notCancelled),
        std::nullopt);
    QFile tool(unpacked + QStringLiteral("/bin/tool"));
    ASSERT_TRUE(tool.open(QIODevice::ReadOnly));
    EXPECT_EQ(tool.readAll(), QByteArrayLiteral("#!/bin/sh\n"));
    EXPECT_TRUE(tool.permissions().testFlag(QFile::ExeOwner));
    // Filler bytes of signature and key length must not verify, which shows the check does not
    // pass everything.
    EXPECT_FALSE(
        loaded.backend->signatureMatches("message", QByteArray(64, 'x'), QByteArray(32, 'k')));
}

TEST(UpdateBackendModuleTest, MissingDamagedOrForeignModulesAreErrorsWithTheReason) {
    TemporaryFolder folder;
    // reason is the part of the loader's own message that each kind of damage must bring to the
    // surface: a missing file, 4096 bytes of 'x' that are no library, and a link to another
    // build's module.
    const struct {
        const char* name;
        std::function<void(const std::string& module)> make;
        const char* reason;
    } cases[] = {
        {"Missing", [](const std::string&) {}, "No such file"},
        {"Damaged",
         [](const std::string& module) { std::ofstream(module) << std::string(4096, 'x'); },
         "invalid ELF header"},
        {"OtherBuild",
         [](const std::string& module) { fs::create_symlink(OTHER_BUILD_BACKEND, module); },
         "does not belong to this version of the app"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets its own bundle folder named after it. The module's parent directory is
        // created first, so the cases differ only in the module file itself.
        const QString bundle = QString::fromStdString(folder.file(testCase.name));
        const std::string module = path(bundle).toStdString();
        fs::create_directories(fs::path(module).parent_path());
        testCase.make(module);
        const auto loaded = load(bundle);
        EXPECT_EQ(loaded.backend, nullptr);
        EXPECT_TRUE(loaded.error.startsWith(QStringLiteral("A part of the app is missing or "
                                                           "damaged")))
            << loaded.error.toStdString();
        EXPECT_TRUE(loaded.error.contains(QLatin1String(testCase.reason)))
            << loaded.error.toStdString();
        // The error also names the module's full path, so the broken file can be found from the
        // message alone.
        EXPECT_TRUE(loaded.error.contains(path(bundle))) << loaded.error.toStdString();
    }
}

} // namespace
