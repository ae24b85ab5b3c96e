#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>
#include <sys/types.h>

struct archive;

// A ZIP archive written entry by entry, with each entry's POSIX mode kept (so an executable stays
// executable when the archive is unpacked). Any failed step makes finish() fail.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // `name` is the entry's path inside the archive; a folder's ends without "/".
    void addFolder(const QString& name, mode_t mode, std::time_t modified);
    void addFile(const QString& name, const QByteArray& bytes, mode_t mode, std::time_t modified);
    // Writes the archive's directory and closes the file; false when anything failed.
    bool finish();

private:
    void addEntry(const QString& name, mode_t type, mode_t mode, std::time_t modified,
                  const QByteArray& bytes);

    archive* m_archive;
    bool m_failed = false;
};
