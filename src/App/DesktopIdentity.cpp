#include "DesktopIdentity.h"

#include <QGuiApplication>
#include <QIcon>

namespace DesktopIdentity {

QString iconPath(const QString& bundlePath) {
    return bundlePath + QStringLiteral("/Contents/Resources/icons/hicolor/scalable/apps/") +
           desktopFileName + QStringLiteral(".svg");
}

void apply(const QString& bundlePath) {
    QGuiApplication::setDesktopFileName(desktopFileName);
    QGuiApplication::setWindowIcon(QIcon(iconPath(bundlePath)));
}

} // namespace DesktopIdentity
