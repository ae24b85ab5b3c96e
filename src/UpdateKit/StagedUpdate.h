#pragma once

#include "StagingFolder.h"

#include <QString>
#include <optional>

namespace UpdateKit {

// An update that was downloaded, verified and unpacked beside the bundle without asking, and waits
// for the application to quit. It lives in a staging folder of its own, so anything that stops
// before the install (a crash, a kill) leaves only a folder that the next start removes.
struct StagedUpdate {
    // Everything of this update is inside it.
    StagingFolder folder;
    // The new bundle, as a path inside the folder ("unpacked/Name.app").
    QString bundle;
    // What was verified of the new bundle: its identifier and its version (the feed's version).
    QString identifier;
    QString version;

    // Removes the staging folder with everything in it.
    void discard() const { folder.remove(); }
    // Puts the new bundle in the place of `installedBundlePath` in one step and removes the old
    // one. Checked once more first, as time has passed since it was verified: the staging folder
    // must still be this process's own private folder, reached without a link, and the bundle in
    // it must still carry the identifier and version verified. Refused as well when the bundle
    // installed is no longer older than the update (it was replaced meanwhile). On any failure the
    // installed bundle stays as it is. The staging folder is gone afterwards either way.
    std::optional<QString> install(const QString& installedBundlePath) const;

private:
    std::optional<QString> installChecked(const QString& installedBundlePath) const;
};

} // namespace UpdateKit
