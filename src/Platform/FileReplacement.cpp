#include "FileReplacement.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString describe(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(strerror(errno)));
}

void fail(QString* error, const QString& what, const QString& path) {
    if (error)
        *error = describe(what, path);
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes and syncs the temporary file; on failure it is removed again.
bool writeTemporary(const QString& path, const QByteArray& bytes, QByteArray& temporary,
                    QString* error, struct stat* written) {
    const QFileInfo target(path);
    temporary = QFile::encodeName(target.absolutePath() + QLatin1String("/.") + target.fileName() +
                                  QLatin1String(".tmp-XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(error, QStringLiteral("Cannot create a temporary file beside"), path);
        return false;
    }
    bool complete =
        writeAll(fd, bytes) && ::fsync(fd) == 0 && (!written || ::fstat(fd, written) == 0);
    if (!complete)
        fail(error, QStringLiteral("Cannot write"), path);
    if (::close(fd) != 0 && complete) {
        fail(error, QStringLiteral("Cannot write"), path);
        complete = false;
    }
    if (!complete)
        ::unlink(temporary.constData());
    return complete;
}

} // namespace

namespace FileReplacement {

bool makePrivateFolder(const QString& folder, QString* error) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    struct stat status {};
    if (::stat(QFile::encodeName(absolute).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return true;
        errno = ENOTDIR;
        fail(error, QStringLiteral("Cannot create the folder"), absolute);
        return false;
    }
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makePrivateFolder(parent, error))
        return false;
    if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST) {
        fail(error, QStringLiteral("Cannot create the folder"), absolute);
        return false;
    }
    return true;
}

bool write(const QString& path, const QByteArray& bytes, QString* error, struct stat* written) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolder(folder, error))
        return false;
    QByteArray temporary;
    if (!writeTemporary(path, bytes, temporary, error, written))
        return false;
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        fail(error, QStringLiteral("Cannot replace"), path);
        ::unlink(temporary.constData());
        return false;
    }
    // The new file is in place either way; a failed folder sync only weakens durability.
    syncFolder(QFile::encodeName(folder));
    return true;
}

} // namespace FileReplacement
