/*
 * Derives the standard limits from build settings, and deadlines and space needs from an archive's
 * length.
 */
#include "UpdateLimits.h"

#include <algorithm>

namespace UpdateKit {

namespace {
constexpr std::int64_t mebibyte = 1024 * 1024;
} // namespace

UpdateLimits UpdateLimits::standard() {
    UpdateLimits limits;
    limits.maximumArchiveBytes = std::int64_t{UPDATEKIT_MAXIMUM_ARCHIVE_MIB} * mebibyte;
    limits.maximumUnpackedBytes = std::int64_t{UPDATEKIT_MAXIMUM_UNPACKED_MIB} * mebibyte;
    limits.maximumEntries = UPDATEKIT_MAXIMUM_ENTRIES;
    return limits;
}

std::chrono::milliseconds UpdateLimits::archiveDeadline(std::int64_t archiveBytes) const {
    const std::chrono::milliseconds atSlowestRate =
        std::chrono::seconds(archiveBytes / slowestBytesPerSecond);
    return std::max(archiveDeadlineFloor, atSlowestRate);
}

std::int64_t UpdateLimits::requiredFreeSpace(std::int64_t archiveBytes) const {
    // The unpacked size is taken as three times the archive, capped at maximumUnpackedBytes. The
    // product is only formed below the cap, so it cannot overflow. With a 300 MiB cap, a 50 MiB
    // archive needs 200 MiB free, and a 200 MiB archive needs 500 MiB.
    const std::int64_t unpacked =
        archiveBytes > maximumUnpackedBytes / 3 ? maximumUnpackedBytes : 3 * archiveBytes;
    return archiveBytes + unpacked;
}

} // namespace UpdateKit
