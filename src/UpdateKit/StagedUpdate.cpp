#include "StagedUpdate.h"

#include "BundleInfo.h"
#include "BundleReplacement.h"
#include "VersionComparator.h"

#include <QCoreApplication>
#include <QDir>

namespace UpdateKit {

void StagedUpdate::discard() const {
    QDir(folder).removeRecursively();
}

std::optional<QString> StagedUpdate::install(const QString& installedBundlePath) const {
    const QString installed = BundleInfo::read(installedBundlePath).version();
    const QString staged = BundleInfo::read(bundlePath).version();
    std::optional<QString> failure;
    if (VersionComparator::compare(staged, installed) <= 0)
        failure = QCoreApplication::translate("UpdateKit::StagedUpdate",
                                              "The downloaded version %1 is not newer than the "
                                              "installed version %2; it was not installed.")
                      .arg(staged, installed);
    else
        failure = BundleReplacement::exchange(bundlePath, installedBundlePath);
    // After the exchange the folder holds the old bundle; after a refusal, the unused new one.
    discard();
    return failure;
}

} // namespace UpdateKit
