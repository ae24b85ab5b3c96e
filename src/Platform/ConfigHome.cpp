#include "ConfigHome.h"

#include <QDir>

QString configHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(configured) ? configured
                                            : QDir::homePath() + QLatin1String("/.config");
}
