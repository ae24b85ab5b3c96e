#include "AgentHandoff.h"
#include "Platform/BundleInfo.h"
#include "Platform/posix/PrivateFolder.h"
#include "ZipPackage.h"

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

struct SourceFile {
    QByteArray bytes;
    mode_t mode = 0;
    std::time_t modified = 0;
};

SourceFile readSource(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(QStringLiteral("read"), path, errno);
    QFile file;
    const bool read = file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw FileError(QStringLiteral("read"), path, errno);
    SourceFile source{QByteArray(), status.st_mode, status.st_mtime};
    source.bytes = file.readAll();
    if (!read || source.bytes.size() != status.st_size)
        throw FileError(QStringLiteral("read"), path, errno ? errno : EIO);
    return source;
}

// Every folder the handoff makes is private to the user, missing parents included.
void makePrivateFolder(const QString& folder) {
    if (const auto error = Posix::makePrivateFolder(QFile::encodeName(folder).toStdString()))
        throw FileError(QStringLiteral("create the folder"), folder, error.value());
}

} // namespace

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
    const QString work =
        directory + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    makePrivateFolder(work);
    const QString server = serverPath(executable);
    const SourceFile serverFile = readSource(server);
    const QString licencePath = bundlePath(executable) + QLatin1String(licenceResource);
    const std::optional<SourceFile> licence =
        QFileInfo::exists(licencePath) ? std::optional(readSource(licencePath)) : std::nullopt;
    const QByteArray manifest =
        QByteArray::fromStdString(extensionManifest(appName, executable).dump(2));

    const QString package =
        work + QLatin1Char('/') + QFileInfo(executable).fileName() + QStringLiteral(".mcpb");
    const std::time_t now = std::time(nullptr);
    ZipPackage zip(package);
    zip.addFile(QStringLiteral("manifest.json"), manifest, 0644, now);
    zip.addFile(QStringLiteral("server/") + QFileInfo(server).fileName(), serverFile.bytes,
                serverFile.mode, serverFile.modified);
    if (licence)
        zip.addFile(QStringLiteral("THIRD-PARTY-LICENSES.txt"), licence->bytes, licence->mode,
                    licence->modified);
    if (!zip.finish()) {
        // A half-written package would only fail later, inside the client.
        QFile::remove(package);
        throw ConnectionError::extensionFailed();
    }
    return package;
}

} // namespace AgentHandoff
