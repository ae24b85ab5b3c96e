#include "../support/FuzzInput.h"
#include "Platform/DefaultsFile.h"

#include <cstdint>
#include <cstdlib>

// Whatever the settings file holds, reading it must not crash; a file the domain could not use
// must still exist somewhere in the folder (moved aside, never replaced), and a value stored
// afterwards must be read back from the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path =
        FuzzInput::emptyFolder().filePath(QStringLiteral("dev.tessom.quorvel.plist"));
    const QByteArray bytes = FuzzInput::bytes(data, size);
    if (!FuzzInput::write(path, bytes))
        std::abort();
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
    return 0;
}
