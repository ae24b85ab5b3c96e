#pragma once

#include "StatusNotifierPixmap.h"

#include <QList>
#include <QMetaType>
#include <QString>

class QDBusArgument;

// The tooltip of a status notifier item: icon name, icons, title and description.
struct StatusNotifierToolTip {
    QString iconName;
    QList<StatusNotifierPixmap> pixmaps;
    QString title;
    QString text;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);

Q_DECLARE_METATYPE(StatusNotifierToolTip)
