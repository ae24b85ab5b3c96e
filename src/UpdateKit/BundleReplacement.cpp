/*
 * Checks that the bundle and its folder can be changed by the effective user, and puts a new
 * bundle in place with one renameat2 exchange. The exchange is atomic and leaves the old bundle
 * under the new bundle's name. Failures come back as translated text.
 */
#include "BundleReplacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace UpdateKit::BundleReplacement {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::BundleReplacement", text);
}

bool writable(const QString& path) {
    // AT_EACCESS tests with the effective user and group IDs rather than the real ones.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

std::optional<QString> writabilityProblem(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    const QString folder = bundle.absolutePath();
    // The folder must be writable as well as the bundle, because the exchange changes the folder's
    // entries.
    if (writable(folder) && writable(bundle.absoluteFilePath()))
        return std::nullopt;
    return tr("This app is installed in %1, which you cannot change. Update it with the package "
              "manager that installed it.")
        .arg(folder);
}

std::optional<QString> exchange(const QString& newBundlePath, const QString& bundlePath) {
    // AT_FDCWD resolves a relative newBundlePath against the current working directory.
    return exchange(AT_FDCWD, newBundlePath, bundlePath);
}

std::optional<QString> exchange(int newBundleFolder, const QString& newBundleName,
                                const QString& bundlePath) {
    // RENAME_EXCHANGE needs both paths to exist and swaps them, so neither one is deleted.
    if (::renameat2(newBundleFolder, QFile::encodeName(newBundleName).constData(), AT_FDCWD,
                    QFile::encodeName(bundlePath).constData(), RENAME_EXCHANGE) == 0)
        return std::nullopt;
    // errno is read right after the failing call, before anything else can change it.
    return tr("The new version could not take the place of %1: %2")
        .arg(bundlePath, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace UpdateKit::BundleReplacement
