// An autostart entry someone else wrote (the desktop, the user, another version): reading its
// state must not crash, and once the app registers itself the entry must read as enabled.
#include "../support/FuzzInput.h"
#include "Platform/LoginItemAutostart.h"

#include <QFileInfo>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString executable =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString entry =
        FuzzInput::emptyFolder().filePath(QStringLiteral("autostart/dev.tessom.quorvel.desktop"));
    if (!FuzzInput::write(entry, FuzzInput::bytes(data, size)))
        std::abort();
    LoginItemAutostart item(entry, executable);
    (void)item.status();
    if (!item.registerItem() || item.status() != LoginItem::Status::enabled)
        std::abort();
    return 0;
}
