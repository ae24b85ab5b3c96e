/*
 * cleanPath folds the two ".." steps away, so the result names the bundle folder itself.
 */
#include "MainBundle.h"

#include <QCoreApplication>
#include <QDir>

namespace UpdateKit::MainBundle {

QString path() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
}

} // namespace UpdateKit::MainBundle
