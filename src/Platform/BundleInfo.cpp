/*
 * Builds a BundleInfo by asking InfoPlist for the text values of a fixed key list. read goes by
 * path and readWithoutLinks by an open folder descriptor; both end in the private constructor with
 * a map that may be empty.
 */
#include "BundleInfo.h"

#include "Platform/posix/BoundedRead.h"
#include "Platform/posix/InfoPlist.h"
#include "Platform/posix/OpenBeneath.h"

#include <QFile>
#include <fcntl.h>

namespace {

// The keys handed to InfoPlist; the header's accessors ask for entries among these.
const std::vector<std::string> keys{
    "CFBundleIdentifier",         "CFBundleName", "CFBundleExecutable", "CFBundleVersion",
    "CFBundleShortVersionString", "UKFeedURL",    "UKPublicEDKey"};

} // namespace

BundleInfo BundleInfo::read(const QString& bundlePath) {
    return BundleInfo(InfoPlist::strings(QFile::encodeName(bundlePath).toStdString(), keys));
}

BundleInfo BundleInfo::readWithoutLinks(int bundle) {
    // Opened without blocking, so that a FIFO in its place cannot hang the reader.
    const Posix::FileDescriptor file =
        Posix::openBeneath(bundle, "Contents/Info.plist", O_RDONLY | O_NONBLOCK, false);
    // The error code is not passed on. A descriptor that did not open, or a read that gives no
    // bytes, leaves the map empty, so every text() returns its fallback.
    std::error_code unread;
    const auto bytes = file.isOpen()
                           ? Posix::readRegular(file.get(), InfoPlist::largestFile, unread)
                           : std::nullopt;
    return BundleInfo(bytes ? InfoPlist::stringsIn(*bytes, keys)
                            : std::map<std::string, std::string>());
}

QString BundleInfo::text(const std::string& key, const QString& fallback) const {
    const auto entry = m_entries.find(key);
    return entry != m_entries.end() ? QString::fromStdString(entry->second) : fallback;
}
