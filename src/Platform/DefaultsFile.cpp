#include "DefaultsFile.h"

#include "ConfigHome.h"
#include "FileReplacement.h"
#include "Platform/posix/AtomicFile.h"
#include "Platform/posix/BoundedRead.h"
#include "StandardError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(settingsLog, "quorvel.settings")

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// Moves an unreadable domain file out of the way under a name that keeps it for the user;
// an existing file of that name is never replaced. Returns the new name, or an empty text with
// errno set.
QString moveAside(const QString& path) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QLatin1String(".unreadable-") + stamp;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString aside =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (::renameat2(AT_FDCWD, encoded(path).constData(), AT_FDCWD, encoded(aside).constData(),
                        RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

DefaultsFile::DefaultsFile(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)) {}

QString DefaultsFile::standardPath() {
    return configHome() + QLatin1String("/quorvel/dev.tessom.quorvel.plist");
}

std::optional<PlistValue> DefaultsFile::object(const QString& key) {
    reloadIfChanged();
    const auto found = m_domain.find(key);
    if (found == m_domain.end())
        return std::nullopt;
    return found->second;
}

void DefaultsFile::set(const QString& key, const PlistValue& value) {
    reloadIfChanged();
    // As with removing a missing key: the file already says so, unless a write is pending.
    // Start-up writes every setting back, and a large saved list makes each write costly.
    const auto current = m_domain.find(key);
    if (current != m_domain.end() && current->second == value && m_saveFailure.isEmpty())
        return;
    m_domain.insert_or_assign(key, value);
    save();
}

void DefaultsFile::remove(const QString& key) {
    reloadIfChanged();
    if (m_domain.erase(key) == 0 && m_saveFailure.isEmpty())
        return;
    save();
}

void DefaultsFile::retryPendingWrite() {
    if (m_saveFailure.isEmpty())
        return;
    reloadIfChanged();
    write();
}

void DefaultsFile::removeLeftoverTemporaries() const {
    const QFileInfo file(m_path);
    Posix::removeLeftoverTemporaries(QFile::encodeName(file.absolutePath()).toStdString(),
                                     QFile::encodeName(file.fileName()).toStdString());
}

void DefaultsFile::reloadIfChanged() {
    // Until a pending write succeeds, or a batch is written, memory holds the newest domain.
    if (m_pendingWrite || m_batchedChanges)
        return;
    struct stat status {};
    if (::stat(encoded(m_path).constData(), &status) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return refuseWrites(tr("%1 cannot be reached (%2)").arg(m_path, systemError(errno)));
        if (m_modifiedNs != -1)
            m_domain.clear();
        forgetIdentity();
        m_unusable.clear();
        return;
    }
    // While the path is unusable, every access looks again whether it was mended.
    if (m_unusable.isEmpty() && !identityChanged(status))
        return;
    load(status);
}

void DefaultsFile::load(const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        return refuseWrites(tr("%1 is not a regular file").arg(m_path));
    if (status.st_size > largestFile)
        return setAside(tr("it is larger than %1 MB").arg(largestFile / (1024 * 1024)));
    std::error_code error;
    // Checked again on the descriptor: what is read must be the regular file stat saw.
    const std::optional<std::string> bytes =
        Posix::readRegularFile(encoded(m_path).toStdString(), std::size_t(largestFile), error);
    if (!bytes)
        return setAside(QString::fromStdString(error.message()));
    const std::optional<PlistValue> root = PlistValue::fromBytes(QByteArray::fromStdString(*bytes));
    if (!root || root->type() != PlistValue::Type::dictionary)
        return setAside(tr("it is damaged"));
    m_domain = root->toDictionary();
    m_unusable.clear();
    identityChanged(status);
}

void DefaultsFile::setAside(const QString& why) {
    const QString aside = moveAside(m_path);
    if (aside.isEmpty())
        return refuseWrites(tr("%1 cannot be read (%2) and cannot be moved aside (%3)")
                                .arg(m_path, why, systemError(errno)));
    StandardError::tell(settingsLog,
                        tr("%1 could not be read (%2); it is kept as %3").arg(m_path, why, aside));
    m_domain.clear();
    forgetIdentity();
    m_unusable.clear();
    m_keptCopy = aside;
    emit keptCopyChanged();
}

void DefaultsFile::refuseWrites(const QString& why) {
    // The last domain read (or the one built in memory) stays; nothing it holds is lost.
    forgetIdentity();
    m_unusable = why;
}

DefaultsFile::WriteBatch::WriteBatch(DefaultsFile& file) : m_file(file) {
    ++m_file.m_openBatches;
}

DefaultsFile::WriteBatch::~WriteBatch() {
    if (--m_file.m_openBatches == 0 && std::exchange(m_file.m_batchedChanges, false))
        m_file.write();
}

void DefaultsFile::save() {
    if (m_openBatches > 0)
        m_batchedChanges = true;
    else
        write();
}

void DefaultsFile::write() {
    if (!m_unusable.isEmpty())
        return recordFailure(m_unusable);
    const QByteArray bytes = PlistValue::dictionary(m_domain).toBinary();
    QString error;
    struct stat written {};
    if (!FileReplacement::write(m_path, bytes, &error, &written))
        error = error.isEmpty() ? tr("%1 cannot be written").arg(m_path) : error;
    m_pendingWrite = !error.isEmpty();
    if (m_pendingWrite)
        return recordFailure(error);
    identityChanged(written);
    recordSuccess();
}

void DefaultsFile::recordFailure(const QString& why) {
    if (m_saveFailure == why)
        return;
    if (m_saveFailure.isEmpty())
        StandardError::tell(settingsLog, tr("cannot save the settings: %1").arg(why));
    m_saveFailure = why;
    emit saveFailureChanged();
}

void DefaultsFile::recordSuccess() {
    if (m_saveFailure.isEmpty())
        return;
    m_saveFailure.clear();
    emit saveFailureChanged();
}

bool DefaultsFile::identityChanged(const struct stat& status) {
    const qint64 modifiedNs =
        qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    if (status.st_dev == m_device && status.st_ino == m_inode && modifiedNs == m_modifiedNs &&
        status.st_size == m_size)
        return false;
    m_device = status.st_dev;
    m_inode = status.st_ino;
    m_modifiedNs = modifiedNs;
    m_size = status.st_size;
    return true;
}

void DefaultsFile::forgetIdentity() {
    m_device = 0;
    m_inode = 0;
    m_modifiedNs = -1;
    m_size = -1;
}
