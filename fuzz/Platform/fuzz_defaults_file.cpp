#include "Platform/DefaultsFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// Whatever the settings file holds, reading it must not crash; a file the domain could not use
// must still exist somewhere in the folder (moved aside, never replaced), and a value stored
// afterwards must be read back from the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dev.tessom.quorvel.plist"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }
    {
        DefaultsFile defaults(path);
        defaults.object(QStringLiteral("quorvel.zones"));
        if (!defaults.keptCopy().isEmpty()) {
            QFile kept(defaults.keptCopy());
            if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != bytes)
                std::abort();
        }
        defaults.set(QStringLiteral("fuzz.key"), PlistValue::integer(7));
        const auto stored = DefaultsFile(path).object(QStringLiteral("fuzz.key"));
        if (!stored || stored->toInteger() != 7)
            std::abort();
    }
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    return 0;
}
