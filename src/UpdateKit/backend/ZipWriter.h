#pragma once

#include "UpdateKit/UpdateBackend.h"

#include <QString>
#include <vector>

namespace UpdateKit::ZipWriter {

// Writes a ZIP archive of `files` at `path` with libarchive, each file's POSIX mode kept. It holds
// file entries only: folders are implied by the paths, and some unpackers fail on a folder entry.
// False when any step failed.
bool write(const QString& path, const std::vector<UpdateBackend::ZipFile>& files);

} // namespace UpdateKit::ZipWriter
