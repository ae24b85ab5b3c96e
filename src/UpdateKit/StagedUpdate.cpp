/*
 * Installs a staged bundle only after checking it again. The staged folder must still report
 * itself intact. The bundle, reached from that folder without following links, must still carry
 * the expected identifier and version, and that version must be newer than the installed one. Only
 * then are the two folders exchanged; the staging is discarded whatever the outcome.
 */
#include "StagedUpdate.h"

#include "BundleReplacement.h"
#include "Platform/BundleInfo.h"
#include "Platform/posix/OpenBeneath.h"
#include "VersionComparator.h"

#include <QCoreApplication>
#include <QFile>
#include <fcntl.h>

namespace UpdateKit {

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::StagedUpdate", text);
}
} // namespace

std::optional<QString> StagedUpdate::install(const QString& installedBundlePath) const {
    const std::optional<QString> failure = installChecked(installedBundlePath);
    // After the exchange the folder holds the old bundle; after a refusal, the unused new one.
    discard();
    return failure;
}

std::optional<QString> StagedUpdate::installChecked(const QString& installedBundlePath) const {
    if (!folder.isIntact())
        return tr("The folder of the downloaded version %1 was changed after it was checked; the "
                  "update was discarded.")
            .arg(version);
    // Every step from the folder's own descriptor down, following no link.
    const qsizetype split = bundle.lastIndexOf(QLatin1Char('/'));
    const Posix::FileDescriptor parent =
        Posix::openBeneath(folder.descriptor(), QFile::encodeName(bundle.left(split)).toStdString(),
                           O_RDONLY | O_DIRECTORY, false);
    // The parent folder and the bundle's last name are kept apart so that the exchange can name
    // the new bundle relative to a folder that is already open.
    const QString name = bundle.mid(split + 1);
    const Posix::FileDescriptor staged = Posix::openBeneath(
        parent.get(), QFile::encodeName(name).toStdString(), O_RDONLY | O_DIRECTORY, false);
    const BundleInfo info = BundleInfo::readWithoutLinks(staged.get());
    if (!staged.isOpen() || info.identifier() != identifier || info.version() != version)
        return tr("The downloaded version %1 is no longer the bundle that was checked; the update "
                  "was discarded.")
            .arg(version);
    const QString installed = BundleInfo::read(installedBundlePath).version();
    // A version equal to the installed one is refused too, since compare then returns 0.
    if (VersionComparator::compare(version, installed) <= 0)
        return tr("The downloaded version %1 is not newer than the installed version %2; it was "
                  "not installed.")
            .arg(version, installed);
    // parent stays open across the exchange, so the bundle swapped in is reached through the same
    // folder that was checked above.
    return BundleReplacement::exchange(parent.get(), name, installedBundlePath);
}

} // namespace UpdateKit
