/*
 * Makes the process's single login item on first call, pointing at the running executable with
 * links resolved when that file exists.
 */
#include "LoginItem.h"

#include "LoginItemAutostart.h"

#include <QCoreApplication>
#include <QFileInfo>

LoginItem& LoginItem::shared() {
    static LoginItemAutostart item(LoginItemAutostart::standardEntryPath(), [] {
        const QString executable = QCoreApplication::applicationFilePath();
        const QString resolved = QFileInfo(executable).canonicalFilePath();
        return resolved.isEmpty() ? executable : resolved;
    }());
    return item;
}
