#pragma once

#include <QString>
#include <optional>

namespace UpdateKit {

// An update that was downloaded, verified and unpacked beside the bundle without asking, and waits
// for the application to quit. It lives in a staging folder of its own, so anything that stops
// before the install (a crash, a kill) leaves only a folder that the next start removes.
struct StagedUpdate {
    // The staging folder; everything of this update is inside it.
    QString folder;
    // The new bundle, inside the folder.
    QString bundlePath;
    // The feed's version of the update.
    QString version;

    // Removes the staging folder with everything in it.
    void discard() const;
    // Puts the new bundle in the place of `installedBundlePath` in one step and removes the old
    // one. Refused when the bundle there is no longer older than the update (it was replaced
    // meanwhile). On any failure the installed bundle stays as it is. The staging folder is gone
    // afterwards either way.
    std::optional<QString> install(const QString& installedBundlePath) const;
};

} // namespace UpdateKit
