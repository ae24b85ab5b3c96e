/*
 * Builds a ZIP archive with libarchive in three steps: open sets the zip format with stored
 * entries and opens the output file, add writes one regular-file entry per input (a header, then
 * all its bytes), and write runs them in that order and finally closes the archive. The writer is
 * freed by its unique_ptr on every return path, early failures included. The first step that fails
 * ends the run with false.
 */
#include "ZipWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace UpdateKit::ZipWriter {

namespace {

using ArchivePointer = std::unique_ptr<archive, int (*)(archive*)>;

bool open(archive* writer, const QString& path) {
    // Stored, not deflated: the package is made while the user waits and is unpacked once on this
    // computer, so a smaller file buys nothing.
    return writer && archive_write_set_format_zip(writer) == ARCHIVE_OK &&
           archive_write_set_format_option(writer, "zip", "compression", "store") == ARCHIVE_OK &&
           archive_write_open_filename(writer, path.toLocal8Bit().constData()) == ARCHIVE_OK;
}

bool add(archive* writer, const UpdateBackend::ZipFile& file) {
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                              archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), file.name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    // Only the permission bits pass. For example, a mode of 0100755 gives 0755; the entry's type
    // is always set to regular file on the line above, whatever file.mode holds.
    archive_entry_set_perm(entry.get(), file.mode & 07777);
    archive_entry_set_mtime(entry.get(), file.modified, 0);
    archive_entry_set_size(entry.get(), file.bytes.size());
    // A short write counts as failure: archive_write_data returns the count of bytes it took, and
    // that must equal the whole buffer.
    return archive_write_header(writer, entry.get()) == ARCHIVE_OK &&
           archive_write_data(writer, file.bytes.constData(), file.bytes.size()) ==
               file.bytes.size();
}

} // namespace

bool write(const QString& path, const std::vector<UpdateBackend::ZipFile>& files) {
    const ArchivePointer writer(archive_write_new(), archive_write_free);
    if (!open(writer.get(), path))
        return false;
    for (const auto& file : files) {
        if (!add(writer.get(), file))
            return false;
    }
    // Writes the archive's directory.
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

} // namespace UpdateKit::ZipWriter
