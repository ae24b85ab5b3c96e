#include "BundleReplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace UpdateKit::BundleReplacement {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::BundleReplacement", text);
}

QString stagingPrefix(const QString& bundlePath) {
    return QLatin1Char('.') + QFileInfo(bundlePath).fileName() + QStringLiteral(".update-");
}

bool writable(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

std::optional<QString> makeStagingFolder(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    QByteArray pattern =
        QFile::encodeName(bundle.absolutePath() + QLatin1Char('/') + stagingPrefix(bundlePath)) +
        "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return QFile::decodeName(pattern);
}

void removeLeftovers(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    const QDir parent = bundle.absoluteDir();
    const QStringList leftovers =
        parent.entryList({stagingPrefix(bundlePath) + QLatin1Char('*')},
                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : leftovers)
        QDir(parent.filePath(name)).removeRecursively();
}

std::optional<QString> writabilityProblem(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    const QString folder = bundle.absolutePath();
    if (writable(folder) && writable(bundle.absoluteFilePath()))
        return std::nullopt;
    return tr("This app is installed in %1, which you cannot change. Update it with the package "
              "manager that installed it.")
        .arg(folder);
}

std::optional<QString> exchange(const QString& newBundlePath, const QString& bundlePath) {
    if (::renameat2(AT_FDCWD, QFile::encodeName(newBundlePath).constData(), AT_FDCWD,
                    QFile::encodeName(bundlePath).constData(), RENAME_EXCHANGE) == 0)
        return std::nullopt;
    return tr("The new version could not take the place of %1: %2")
        .arg(bundlePath, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace UpdateKit::BundleReplacement
