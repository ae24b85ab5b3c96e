#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>
#include <sys/types.h>

struct archive;

// A ZIP archive written file by file, with each file's POSIX mode kept (so an executable stays
// executable when the archive is unpacked). It holds file entries only: folders are implied by the
// paths, and some unpackers fail on a folder entry. Any failed step makes finish() fail.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // `name` is the file's path inside the archive ("server/quorvel-mcp").
    void addFile(const QString& name, const QByteArray& bytes, mode_t mode, std::time_t modified);
    // Writes the archive's directory and closes the file; false when anything failed.
    bool finish();

private:
    archive* m_archive;
    bool m_failed = false;
};
