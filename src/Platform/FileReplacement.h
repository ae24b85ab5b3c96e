#pragma once

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// Replaces a file's whole content so that readers and a crash only ever see the old or the new
// file: the bytes go to a sibling temporary file that is synced and renamed over the target, and
// the folder is synced so the rename itself survives. Missing folders are created private (0700).
namespace FileReplacement {

// True when the file now holds `bytes`; otherwise the old file is untouched, no temporary file
// is left behind and `error` (when given) says why. `written` (when given) receives the new file's
// status, taken before it becomes visible so that no other writer's file is mistaken for it.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr,
           struct stat* written = nullptr);

// Creates the folder and any missing parents with mode 0700; a file in its place or another
// user's folder is refused.
bool makePrivateFolder(const QString& folder, QString* error = nullptr);

} // namespace FileReplacement
