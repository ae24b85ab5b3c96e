#pragma once

#include "UpdateKit/CancelFlag.h"
#include "UpdateKit/UpdateLimits.h"

#include <QString>
#include <optional>

namespace UpdateKit::ArchiveExtractor {

// Unpacks an archive of any format libarchive reads (tar with or without compression, zip) into
// `destination`, an existing empty folder. Only folders, regular files and links that stay inside
// the destination are accepted: an entry with an absolute path or a ".." component, a link pointing
// outside, a device, a pipe or a socket ends the unpacking with an error, and the caller removes
// the destination. So do more entries than `limits.maximumEntries`, more bytes written than
// `limits.maximumUnpackedBytes`, and a raised `cancelled`. Modes are kept without set-user-ID,
// set-group-ID, sticky and group or other write bits, and every folder stays the owner's to
// change, so that the folder can always be removed again. Nothing when every entry was written;
// else why not, for people. Any thread.
std::optional<QString> extract(const QString& archivePath, const QString& destination,
                               const UpdateLimits& limits, const CancelFlag& cancelled);

} // namespace UpdateKit::ArchiveExtractor
