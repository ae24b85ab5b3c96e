/*
 * Sets the desktop file name and window icon from the bundle. For example, bundle /opt/x gives
 * /opt/x/Contents/Resources/icons/hicolor/scalable/apps/ followed by the entry name and .svg.
 */
#include "DesktopIdentity.h"

#include "Platform/DesktopEntry.h"

#include <QGuiApplication>
#include <QIcon>

namespace DesktopIdentity {

QString iconPath(const QString& bundlePath) {
    return bundlePath + QStringLiteral("/Contents/Resources/icons/hicolor/scalable/apps/") +
           DesktopEntry::name + QStringLiteral(".svg");
}

void apply(const QString& bundlePath) {
    QGuiApplication::setDesktopFileName(DesktopEntry::name);
    QGuiApplication::setWindowIcon(QIcon(iconPath(bundlePath)));
}

} // namespace DesktopIdentity
