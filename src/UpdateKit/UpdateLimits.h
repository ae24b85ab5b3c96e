#pragma once

#include <chrono>
#include <cstdint>

namespace UpdateKit {

// How much an update may cost before it is given up. The feed is not signed, so everything it says
// (an archive's length, how fast its server sends) is bounded before it is spent: the archive's
// declared length before anything is downloaded, each transfer by an overall deadline as well as
// by the silence it may keep, and the unpacking by the number of entries and the bytes written.
struct UpdateLimits {
    // The largest archive accepted, by its declared length.
    std::int64_t maximumArchiveBytes = 0;
    // What unpacking one archive may write at most, and how many entries it may hold.
    std::int64_t maximumUnpackedBytes = 0;
    std::int64_t maximumEntries = 0;
    // How long a connection may go without a byte before it is given up.
    std::chrono::seconds stallTimeout{30};
    // How long reading the feed may take in all.
    std::chrono::milliseconds feedDeadline{std::chrono::seconds(60)};
    // How long downloading an archive may take in all: its length at the slowest rate still
    // accepted, and never less than the floor.
    std::chrono::milliseconds archiveDeadlineFloor{std::chrono::minutes(2)};
    std::int64_t slowestBytesPerSecond = 32 * 1024;

    // The limits this build was made with (the byte and entry bounds are build options).
    static UpdateLimits standard();

    std::chrono::milliseconds archiveDeadline(std::int64_t archiveBytes) const;
    // The free space an archive of that length needs beside the bundle: the archive itself and
    // an unpacked copy of up to three times its size, or the unpacking bound if that is smaller.
    std::int64_t requiredFreeSpace(std::int64_t archiveBytes) const;
};

} // namespace UpdateKit
