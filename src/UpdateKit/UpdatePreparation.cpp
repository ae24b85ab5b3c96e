/*
 * Prepares a downloaded archive on a worker thread. run checks the signature, has the backend
 * unpack the archive, and then checkBundle inspects the single unpacked bundle. Each refusal
 * returns an Outcome whose error text is set and whose path is empty. Success leaves the error
 * empty and carries the bundle's path. The cancel flag is checked before the signature step and
 * again after unpacking.
 */
#include "UpdatePreparation.h"

#include "BundleLinks.h"
#include "Platform/BundleInfo.h"
#include "VersionComparator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UpdateKit {

namespace {
// UpdatePreparation is no QObject, so it has no tr of its own; this gives its messages a fixed
// translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::UpdatePreparation", text);
}
} // namespace

UpdatePreparation::Outcome UpdatePreparation::run(const UpdateBackend& backend,
                                                  const CancelFlag& cancelled) const {
    // The signature check and the bundle check run through in one piece, so the flag is looked
    // at before each; the unpacking watches it as it goes.
    if (cancelled.raised())
        return cancelledOutcome();
    // A returned text means the signature was refused, and the run ends before anything is
    // unpacked.
    if (auto refused = publicKey.verifyFile(archivePath, signature, backend))
        return {refused, {}};
    if (auto failed = backend.extract(archivePath, unpackFolder, limits, cancelled))
        return {failed, {}};
    if (cancelled.raised())
        return cancelledOutcome();
    return checkBundle();
}

UpdatePreparation::Outcome UpdatePreparation::cancelledOutcome() {
    return {tr("The unpacking was cancelled."), {}};
}

// The checks run from the folder layout to the bundle's contents: one bundle, its links, a
// readable plist, identity, version, then the executable. The first check that fails is returned.
UpdatePreparation::Outcome UpdatePreparation::checkBundle() const {
    const QStringList bundles =
        QDir(unpackFolder).entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoSymLinks);
    // Zero bundles and two or more are refused alike. Folders named *.app that are symlinks are
    // not counted.
    if (bundles.size() != 1)
        return {tr("The update does not contain exactly one app bundle."), {}};
    const QString bundlePath = unpackFolder + QLatin1Char('/') + bundles.front();
    // Before anything in the bundle is read: a link must not lead the reading elsewhere.
    if (const auto link = BundleLinks::firstLeaving(QFile::encodeName(bundlePath).toStdString()))
        return {tr("The update contains a link that does not lead to a place inside it: \"%1\".")
                    .arg(QFile::decodeName(link->c_str())),
                {}};
    const auto info = BundleInfo::read(bundlePath);
    // An empty identifier is taken to mean the Info.plist could not be read.
    if (info.identifier().isEmpty())
        return {tr("The update's bundle has no readable Info.plist."), {}};
    if (info.identifier() != identifier)
        return {
            tr("The update is for another app (%1), not %2.").arg(info.identifier(), identifier),
            {}};
    if (info.version() != announcedVersion)
        return {tr("The update's bundle has version %1, but the update feed announced %2.")
                    .arg(info.version(), announcedVersion),
                {}};
    // The version already equals the announced one, so this refuses a feed that announces the
    // running version or an older one. For example, announced and bundled 1.2 against running 1.3
    // is refused.
    if (VersionComparator::compare(info.version(), currentVersion) <= 0)
        return {tr("The update's version %1 is not newer than the running version %2.")
                    .arg(info.version(), currentVersion),
                {}};
    const QFileInfo executable(bundlePath + QStringLiteral("/Contents/MacOS/") + info.executable());
    // A name containing a slash could point outside Contents/MacOS, so it is refused along with a
    // missing or non-executable file.
    if (info.executable().isEmpty() || info.executable().contains(QLatin1Char('/')) ||
        !executable.isFile() || !executable.isExecutable())
        return {tr("The update's bundle has no program to start."), {}};
    return {std::nullopt, bundlePath};
}

} // namespace UpdateKit
