/*
 * Builds the Claude Desktop extension: a ZIP holding a manifest, the MCP server binary and, when
 * the bundle ships it, the third-party licence text. desktopExtension() loads the bundle's update
 * backend for its ZIP writer and makes a private work folder named by a fresh UUID. It gathers the
 * entries in memory through extensionManifest() and readSource(), then writes the package.
 * File-system failures surface as FileError; a missing backend or a failed write surfaces as
 * ConnectionError.
 */
#include "AgentHandoff.h"
#include "Platform/BundleInfo.h"
#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/PrivateFolder.h"
#include "UpdateKit/UpdateBackendModule.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace AgentHandoff {

namespace {

const char* const licenceResource = "/Contents/Resources/MCP-Third-Party-Licenses.txt";

using PackageFile = UpdateKit::UpdateBackend::ZipFile;

// Reads a whole file into an entry named `name`, keeping the file's own mode and modification time
// from fstat, so the server keeps its executable bits inside the package.
PackageFile readSource(const QString& name, const QString& path) {
    // Owned here on every path: QFile takes no descriptor it failed to open.
    const Posix::FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        throw FileError(QStringLiteral("read"), path, errno);
    QFile file;
    const bool read = file.open(fd.get(), QIODevice::ReadOnly, QFile::DontCloseHandle);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw FileError(QStringLiteral("read"), path, errno);
    PackageFile source{name, QByteArray(), status.st_mode, status.st_mtime};
    source.bytes = file.readAll();
    // A failed open and a short read both count as failure: the byte count must equal the size
    // fstat reported. EIO is reported when errno is zero.
    if (!read || source.bytes.size() != status.st_size)
        throw FileError(QStringLiteral("read"), path, errno ? errno : EIO);
    return source;
}

// Every folder the handoff makes is private to the user, missing parents included.
void makePrivateFolder(const QString& folder) {
    // A nonzero value from Posix::makePrivateFolder is passed on as the errno of a FileError
    // naming the folder.
    if (const auto error = Posix::makePrivateFolder(QFile::encodeName(folder).toStdString()))
        throw FileError(QStringLiteral("create the folder"), folder, error.value());
}

} // namespace

// Names the extension after the server file, for example "quorvel-mcp", and takes the version from
// the bundle's info, with 1.0.0 as the default.
nlohmann::json extensionManifest(const QString& appName, const QString& executable) {
    const std::string server = QFileInfo(serverPath(executable)).fileName().toStdString();
    return {
        {"manifest_version", "0.3"},
        {"name", server},
        {"display_name", appName.toStdString()},
        {"version", BundleInfo::read(bundlePath(executable))
                        .shortVersion(QStringLiteral("1.0.0"))
                        .toStdString()},
        {"description",
         "Control the installed " + appName.toStdString() + " app through native MCP tools."},
        {"author", {{"name", "Tessom"}, {"url", "https://tessom.dev"}}},
        // The packaged server is this build's Linux executable.
        {"compatibility", {{"platforms", {"linux"}}}},
        {"tools_generated", true},
        {"server",
         {{"type", "binary"},
          {"entry_point", "server/" + server},
          {"mcp_config",
           {{"command", "${__dirname}/server/" + server},
            {"args", {"--app", bundlePath(executable).toStdString()}}}}}},
    };
}

QString desktopExtension(const QString& appName, const QString& executable,
                         const QString& directory) {
    // The bundle's backend module writes the ZIP (libarchive); loaded now, if need be, so that
    // nothing is made when it cannot be.
    const auto backend = UpdateKit::UpdateBackendModule::load(bundlePath(executable));
    // Nothing has been written yet, so failing here leaves no folder behind; the backend's error
    // text becomes the reason.
    if (!backend.backend)
        throw ConnectionError::extensionFailed(backend.error);
    // A fresh upper-case UUID on each call keeps a package from an earlier attempt from being
    // overwritten.
    const QString work =
        directory + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    makePrivateFolder(work);
    const QString server = serverPath(executable);
    // The manifest gets mode 0644 and the current time, while the server entry copies both from
    // disk. readSource may throw here, after the work folder exists.
    std::vector<PackageFile> files{
        {QStringLiteral("manifest.json"),
         QByteArray::fromStdString(extensionManifest(appName, executable).dump(2)), 0644,
         std::time(nullptr)},
        readSource(QStringLiteral("server/") + QFileInfo(server).fileName(), server)};
    const QString licencePath = bundlePath(executable) + QLatin1String(licenceResource);
    // The licence is optional: a bundle without it still gets a package.
    if (QFileInfo::exists(licencePath))
        files.push_back(readSource(QStringLiteral("THIRD-PARTY-LICENSES.txt"), licencePath));
    // Named after the helper, for example quorvel.mcpb, inside the UUID folder.
    const QString package =
        work + QLatin1Char('/') + QFileInfo(executable).fileName() + QStringLiteral(".mcpb");
    if (!backend.backend->writeZip(package, files)) {
        // A half-written package would only fail later, inside the client.
        QFile::remove(package);
        throw ConnectionError::extensionFailed();
    }
    return package;
}

} // namespace AgentHandoff
