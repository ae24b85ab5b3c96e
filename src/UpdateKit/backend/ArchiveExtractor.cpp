/*
 * Unpacks an update archive with libarchive into a folder, entry by entry: each header is first
 * judged by refusal on its own relative path, then counted against the limits in Budget, stripped
 * of permission bits by restrictPermissions, moved under the destination's canonical path by
 * relocate and written to disk, with copyData streaming its contents block by block. The first
 * refused, failed or cancelled step ends the whole unpacking with a message and leaves what was
 * already written for the caller to remove.
 */
#include "ArchiveExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <sys/stat.h>

namespace UpdateKit::ArchiveExtractor {

namespace {

// Messages are looked up under this translation context, so translations must be filed under the
// same name.
QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::ArchiveExtractor", text);
}

using ArchivePointer = std::unique_ptr<archive, int (*)(archive*)>;

// Splits on '/' so that only a whole ".." component counts; names such as "a..b" or "..x" pass.
bool hasParentStep(const QString& path) {
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// Whether `target`, read from the folder that holds `entryPath`, stays inside the archive's root.
bool staysInside(const QString& entryPath, const QString& target) {
    // An absolute link target leaves the tree whatever folder holds the link.
    if (target.startsWith(QLatin1Char('/')))
        return false;
    // The entry's folder is placed under a fixed prefix and the target resolved against it with
    // cleanPath; for entry "a/b/link", target "../../x" resolves to "/root/x" and stays inside,
    // while "../../../x" resolves to "/x" and is refused.
    const QString root = QStringLiteral("/root");
    const QString folder = QFileInfo(root + QLatin1Char('/') + entryPath).path();
    const QString resolved = QDir::cleanPath(folder + QLatin1Char('/') + target);
    // The trailing slash keeps "/root" itself and names like "/rootx" from counting as inside.
    return resolved.startsWith(root + QLatin1Char('/'));
}

// Judges the entry by the path stored in the archive, so it must run before relocate, after which
// every path starts with '/' and would be refused. Hard links are judged only by their target and
// skip the type check.
std::optional<QString> refusal(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    // The UTF-8 pathname can be null when the name cannot be converted; the raw name is used then.
    const QString path = QString::fromUtf8(name ? name : archive_entry_pathname(entry));
    const QString quoted = QLatin1Char('"') + path + QLatin1Char('"');
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || hasParentStep(path))
        return tr("The update contains an entry outside its folder: %1.").arg(quoted);
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        const QString target = QString::fromUtf8(hardlink);
        if (target.startsWith(QLatin1Char('/')) || hasParentStep(target))
            return tr("The update contains a link that points outside its folder: %1.").arg(quoted);
        return std::nullopt;
    }
    const mode_t type = archive_entry_filetype(entry);
    // Devices, pipes and sockets are refused outright.
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
        return tr("The update contains an entry that is not a file, folder or link: %1.")
            .arg(quoted);
    if (type == AE_IFLNK) {
        const char* symlink = archive_entry_symlink(entry);
        if (!symlink || !staysInside(path, QString::fromUtf8(symlink)))
            return tr("The update contains a link that points outside its folder: %1.").arg(quoted);
    }
    return std::nullopt;
}

// What the unpacking has spent so far, against its limits.
struct Budget {
    const UpdateLimits& limits;
    const CancelFlag& cancelled;
    std::int64_t entries = 0;
    std::int64_t bytes = 0;

    // The entry is counted before the check, so with maximumEntries 3 the fourth header is
    // refused; cancellation is also polled once per entry.
    std::optional<QString> takeEntry() {
        if (++entries > limits.maximumEntries)
            return tr("The update has more than %1 entries; it was not unpacked.")
                .arg(limits.maximumEntries);
        return stopped();
    }
    // A file's extent (offset and size of its last block, holes included) on top of what the
    // earlier entries wrote.
    std::optional<QString> takeBytes(std::int64_t before, std::int64_t extent) {
        // Subtracting instead of adding keeps the sum from overflowing. With a limit of 100 and 60
        // bytes written before, a block at offset 30 of 20 bytes (extent 50) exceeds the remaining
        // 40 and is refused.
        if (extent > limits.maximumUnpackedBytes - before)
            return tr("The update unpacks to more than %1 bytes; it was not unpacked.")
                .arg(limits.maximumUnpackedBytes);
        // Each block's extent replaces the last one, since it counts from the start of the file;
        // bytes ends as before plus the file's full extent.
        bytes = before + extent;
        return stopped();
    }
    std::optional<QString> stopped() const {
        if (cancelled.raised())
            return tr("The unpacking was cancelled.");
        return std::nullopt;
    }
};

// Streams one entry's data blocks from reader to writer at their offsets, so sparse holes stay
// holes yet count in the budget; each block is measured before it is written.
std::optional<QString> copyData(archive* reader, archive* writer, Budget& budget) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const std::int64_t before = budget.bytes;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return std::nullopt;
        // Warnings pass; only ARCHIVE_FAILED and ARCHIVE_FATAL, which rank below ARCHIVE_WARN, end
        // the unpacking.
        if (status < ARCHIVE_WARN)
            return tr("The update could not be unpacked: %1")
                .arg(QString::fromUtf8(archive_error_string(reader)));
        if (auto refused = budget.takeBytes(before, offset + static_cast<std::int64_t>(size)))
            return refused;
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN)
            return tr("The update could not be unpacked: %1")
                .arg(QString::fromUtf8(archive_error_string(writer)));
    }
}

// No set-ID or sticky bits and no write for others: what the archive says about them is not
// trusted. A folder the owner could not change would block removing it later.
void restrictPermissions(archive_entry* entry) {
    // A folder with mode 06777 becomes 0755, and a folder with 0555 also becomes 0755 once the
    // owner bits are added.
    mode_t permissions =
        archive_entry_perm(entry) & ~(S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH);
    if (archive_entry_filetype(entry) == AE_IFDIR)
        permissions |= S_IRWXU;
    archive_entry_set_perm(entry, permissions);
}

// Prefixes the entry's path, and a hard link's target, which names another entry of the archive,
// with the destination folder and a slash, so the disk writer places both there whatever the
// working directory is.
void relocate(archive_entry* entry, const QByteArray& root) {
    const QByteArray path = root + archive_entry_pathname(entry);
    archive_entry_set_pathname(entry, path.constData());
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        const QByteArray target = root + hardlink;
        archive_entry_set_hardlink(entry, target.constData());
    }
}

} // namespace

std::optional<QString> extract(const QString& archivePath, const QString& destination,
                               const UpdateLimits& limits, const CancelFlag& cancelled) {
    ArchivePointer reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    ArchivePointer writer(archive_write_disk_new(), archive_write_free);
    // libarchive's own guards as a second line behind the checks above (entries are placed under
    // the destination's absolute path, so absolute paths are allowed there); owners are not
    // restored, so an archive made by another user unpacks as ours.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    const QByteArray file = QFile::encodeName(archivePath);
    // The last argument is the read block size in bytes.
    if (archive_read_open_filename(reader.get(), file.constData(), 64 * 1024) != ARCHIVE_OK)
        return tr("The update archive could not be opened: %1")
            .arg(QString::fromUtf8(archive_error_string(reader.get())));
    // Canonical, because the link guard refuses any link on the way, also above the destination.
    const QString folder = QFileInfo(destination).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist.
    if (folder.isEmpty())
        return tr("The folder for the update does not exist.");
    const QByteArray root = QFile::encodeName(folder) + '/';
    archive_entry* entry = nullptr;
    Budget budget{limits, cancelled};
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return tr("The update archive is damaged: %1")
                .arg(QString::fromUtf8(archive_error_string(reader.get())));
        if (auto refused = refusal(entry))
            return refused;
        // Only entries that passed refusal are counted.
        if (auto refused = budget.takeEntry())
            return refused;
        // The mode is rewritten before the header is written, because ARCHIVE_EXTRACT_PERM applies
        // the entry's mode as it stands.
        restrictPermissions(entry);
        relocate(entry, root);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            return tr("The update could not be unpacked: %1")
                .arg(QString::fromUtf8(archive_error_string(writer.get())));
        // Entries without data, such as folders and links, go straight to finishing the entry.
        if (archive_entry_size(entry) > 0) {
            if (auto failed = copyData(reader.get(), writer.get(), budget))
                return failed;
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            return tr("The update could not be unpacked: %1")
                .arg(QString::fromUtf8(archive_error_string(writer.get())));
    }
    // A readable archive with no entries at all is still an error.
    if (budget.entries == 0)
        return tr("The update archive is empty.");
    return std::nullopt;
}

} // namespace UpdateKit::ArchiveExtractor
