/*
 * Writes a stored ZIP through libarchive. The constructor opens the file, each addFile writes one
 * header and its bytes, and finish() closes the archive. A failure at any step sets m_failed,
 * after which later entries are skipped and finish() returns false.
 */
#include "ZipPackage.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

ZipPackage::ZipPackage(const QString& path) : m_archive(archive_write_new()) {
    // Stored, not deflated: the package is made while the user waits and is unpacked once on this
    // computer, so a smaller file buys nothing.
    m_failed =
        !m_archive || archive_write_set_format_zip(m_archive) != ARCHIVE_OK ||
        archive_write_set_format_option(m_archive, "zip", "compression", "store") != ARCHIVE_OK ||
        archive_write_open_filename(m_archive, path.toLocal8Bit().constData()) != ARCHIVE_OK;
}

// Frees the archive, also when finish() was never called.
ZipPackage::~ZipPackage() {
    archive_write_free(m_archive);
}

void ZipPackage::addFile(const QString& name, const QByteArray& bytes, mode_t mode,
                         std::time_t modified) {
    // After one failure nothing more is written; finish() reports it.
    if (m_failed)
        return;
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    // Only permission bits are kept; the entry is always a regular file, whatever the type bits of
    // `mode` say.
    archive_entry_set_perm(entry.get(), mode & 07777);
    archive_entry_set_mtime(entry.get(), modified, 0);
    archive_entry_set_size(entry.get(), bytes.size());
    // A header error, or fewer bytes written than given, marks the whole package as failed.
    m_failed = archive_write_header(m_archive, entry.get()) != ARCHIVE_OK ||
               archive_write_data(m_archive, bytes.constData(), bytes.size()) != bytes.size();
}

bool ZipPackage::finish() {
    // Closing writes the central directory. It is attempted even after a failure, yet the result
    // stays false.
    const bool closed = m_archive && archive_write_close(m_archive) == ARCHIVE_OK;
    return closed && !m_failed;
}
