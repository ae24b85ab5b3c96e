/*
 * Makes, checks and removes staging folders beside a bundle, working through descriptors and flock
 * wherever a path could be swapped for a link. make creates and locks a folder and keeps its
 * descriptors in a Handles shared by every copy, so the lock lasts until the last copy is gone.
 * removeAbandoned deletes only folders whose lock it can take.
 */
#include "StagingFolder.h"

#include "Platform/posix/RemoveTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateKit {

namespace {

constexpr const char* lockName = "lock";

QString stagingPrefix(const QString& bundlePath) {
    // For "/opt/x/Name.app" this gives ".Name.app.update-". make adds mkdtemp's six random
    // characters, and removeAbandoned matches the same prefix followed by anything.
    return QLatin1Char('.') + QFileInfo(bundlePath).fileName() + QStringLiteral(".update-");
}

Posix::FileDescriptor openFolder(const QByteArray& path) {
    return Posix::FileDescriptor(
        ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The folder's lock, taken, when no live process holds the folder; nothing when one does. A
// folder without a lock file is held by nobody (a version without locks made it); one whose lock
// this user cannot open is not this user's to remove.
std::optional<Posix::FileDescriptor> claimAbandoned(const QString& folder) {
    const QByteArray lock = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(lockName));
    // O_NOFOLLOW makes a lock file that was replaced by a link fail with an error other than
    // ENOENT, so that folder is skipped. A missing lock file yields an unopened descriptor that
    // still counts as a claim.
    Posix::FileDescriptor file(::open(lock.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return errno == ENOENT ? std::optional(std::move(file)) : std::nullopt;
    // Non-blocking, so a lock held by a live process fails at once instead of waiting. The
    // descriptor returned keeps the lock while the tree is removed.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return file;
}

} // namespace

std::optional<StagingFolder> StagingFolder::make(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    QByteArray pattern =
        QFile::encodeName(bundle.absolutePath() + QLatin1Char('/') + stagingPrefix(bundlePath)) +
        "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    auto handles = std::make_shared<Handles>();
    handles->folder = openFolder(pattern);
    if (handles->folder.isOpen())
        handles->lock = Posix::FileDescriptor(
            ::openat(handles->folder.get(), lockName,
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    StagingFolder folder(QFile::decodeName(pattern), std::move(handles));
    // Another process's cleanup may have removed the folder before it was locked.
    struct stat status {};
    const Handles& made = *folder.m_handles;
    // st_nlink of 0 means the folder was deleted between mkdtemp and the flock. Another process's
    // removeAbandoned can do that when it finds no lock file yet, and the lock would then guard
    // nothing.
    if (!made.lock.isOpen() || ::flock(made.lock.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::fstat(made.folder.get(), &status) != 0 || status.st_nlink == 0) {
        folder.remove();
        return std::nullopt;
    }
    return folder;
}

void StagingFolder::removeAbandoned(const QString& bundlePath) {
    const QDir parent = QFileInfo(bundlePath).absoluteDir();
    const QStringList candidates =
        parent.entryList({stagingPrefix(bundlePath) + QLatin1Char('*')},
                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : candidates) {
        const QString folder = parent.filePath(name);
        if (const auto lock = claimAbandoned(folder))
            Posix::removeTree(AT_FDCWD, QFile::encodeName(folder).toStdString());
    }
}

bool StagingFolder::isIntact() const {
    const Posix::FileDescriptor now = openFolder(QFile::encodeName(m_path));
    struct stat current {};
    struct stat made {};
    // Opening the path again and comparing device and inode with make's descriptor tells a
    // replaced folder from the same one. The mode must be exactly 0700, with no other bits.
    return now.isOpen() && ::fstat(now.get(), &current) == 0 && ::fstat(descriptor(), &made) == 0 &&
           current.st_dev == made.st_dev && current.st_ino == made.st_ino &&
           current.st_uid == ::geteuid() && (current.st_mode & 07777) == 0700;
}

void StagingFolder::remove() const {
    Posix::removeTree(AT_FDCWD, QFile::encodeName(m_path).toStdString());
}

} // namespace UpdateKit
