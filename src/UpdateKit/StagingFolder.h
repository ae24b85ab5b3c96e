#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <QString>
#include <memory>
#include <optional>

namespace UpdateKit {

// A private folder beside the bundle (mode 0700) where an update is downloaded and unpacked, so
// that the new bundle can take the old one's place by a rename on the same file system. Its name
// starts with "." and the bundle's name ("/opt/x/.Name.app.update-XXXXXX").
//
// The process that made it holds a lock (flock) on the file "lock" in it for as long as this
// object or a copy of it lives, and at most until the process ends. Start-up cleanup removes only
// the folders no process holds, so a second copy of the application (one with settings folders of
// its own) leaves the first one's update alone. Copies share the lock; any thread may read them.
class StagingFolder {
public:
    // A new folder beside the bundle, locked; nothing when it cannot be made.
    static std::optional<StagingFolder> make(const QString& bundlePath);
    // Removes the staging folders beside the bundle that no live process holds, however deep:
    // an install that was interrupted, or the old bundle of the last install, which stays there
    // until the new one has started.
    static void removeAbandoned(const QString& bundlePath);

    const QString& path() const { return m_path; }
    // The folder as it was opened when made (without following a link).
    int descriptor() const { return m_handles->folder.get(); }
    // Whether the path still leads to that same folder, not through a link, still this user's
    // and still private (0700).
    bool isIntact() const;
    // Removes the folder with everything in it, however deep. Should its path have been replaced
    // by a link, the link is removed, not followed.
    void remove() const;

private:
    struct Handles {
        Posix::FileDescriptor folder;
        Posix::FileDescriptor lock;
    };
    StagingFolder(QString path, std::shared_ptr<const Handles> handles)
        : m_path(std::move(path)), m_handles(std::move(handles)) {}

    QString m_path;
    std::shared_ptr<const Handles> m_handles;
};

} // namespace UpdateKit
