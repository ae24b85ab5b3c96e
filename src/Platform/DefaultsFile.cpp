#include "DefaultsFile.h"

#include "ConfigHome.h"
#include "FileReplacement.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Moves an unreadable domain file out of the way under a name that keeps it for the user;
// an existing file of that name is never replaced.
void moveAside(const QString& path) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QLatin1String(".unreadable-") + stamp;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString aside =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (::renameat2(AT_FDCWD, encoded(path).constData(), AT_FDCWD, encoded(aside).constData(),
                        RENAME_NOREPLACE) == 0 ||
            errno != EEXIST)
            return;
    }
}

} // namespace

DefaultsFile::DefaultsFile(QString path) : m_path(std::move(path)) {}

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
    if (current != m_domain.end() && current->second == value && !m_lastWriteFailed)
        return;
    m_domain.insert_or_assign(key, value);
    write();
}

void DefaultsFile::remove(const QString& key) {
    reloadIfChanged();
    if (m_domain.erase(key) == 0 && !m_lastWriteFailed)
        return;
    write();
}

void DefaultsFile::reloadIfChanged() {
    // Until a pending write succeeds, memory holds the newest domain.
    if (m_lastWriteFailed)
        return;
    struct stat status {};
    if (::stat(encoded(m_path).constData(), &status) != 0) {
        if (m_modifiedNs != -1)
            m_domain.clear();
        forgetIdentity();
        return;
    }
    if (!identityChanged(status))
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_domain.clear();
        return;
    }
    const std::optional<PlistValue> root = PlistValue::fromBytes(file.readAll());
    if (root && root->type() == PlistValue::Type::dictionary) {
        m_domain = root->toDictionary();
        return;
    }
    moveAside(m_path);
    m_domain.clear();
    forgetIdentity();
}

void DefaultsFile::write() {
    const QByteArray bytes = PlistValue::dictionary(m_domain).toBinary();
    struct stat written {};
    m_lastWriteFailed =
        bytes.isEmpty() || !FileReplacement::write(m_path, bytes, nullptr, &written);
    if (!m_lastWriteFailed)
        identityChanged(written);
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
