/*
 * Resolves the XDG base folders, falling back under the home folder when the variable is unset,
 * empty or relative.
 */
#include "ConfigHome.h"

#include <QDir>

namespace {

QString absoluteOr(const char* variable, const QString& inHome) {
    const QString configured = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(configured) ? configured : QDir::homePath() + inHome;
}

} // namespace

QString configHome() {
    return absoluteOr("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString dataHome() {
    return absoluteOr("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}
