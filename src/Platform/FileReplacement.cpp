/*
 * Adapts the POSIX folder and atomic-replace helpers to Qt paths and error texts. write first
 * makes sure the parent folder exists and is private, then replaces the file crash-safely.
 */
#include "FileReplacement.h"

#include "Platform/posix/AtomicFile.h"
#include "Platform/posix/PrivateFolder.h"

#include <QFileInfo>

namespace {

// Fills the description only on error, as "<what> <path>: <message>", and returns whether the
// error code was empty.
bool succeeded(std::error_code error, QString* description, const QString& what,
               const QString& path) {
    if (error && description)
        *description =
            QStringLiteral("%1 %2: %3").arg(what, path, QString::fromStdString(error.message()));
    return !error;
}

} // namespace

namespace FileReplacement {

bool makePrivateFolder(const QString& folder, QString* error) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    return succeeded(Posix::makePrivateFolder(QFile::encodeName(absolute).toStdString()), error,
                     QStringLiteral("Cannot create the folder"), absolute);
}

bool write(const QString& path, const QByteArray& bytes, QString* error, struct stat* written) {
    // If the folder cannot be made private, the write stops before any file is touched, and the
    // folder's message becomes the error.
    if (!makePrivateFolder(QFileInfo(path).absolutePath(), error))
        return false;
    return succeeded(Posix::replaceFile(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                                        Posix::Durability::crashSafe, written),
                     error, QStringLiteral("Cannot write"), path);
}

} // namespace FileReplacement
