#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>

class QDBusArgument;

// One icon of a status notifier item: width, height and ARGB32 pixels in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    static StatusNotifierPixmap fromImage(const QImage& image);
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);

Q_DECLARE_METATYPE(StatusNotifierPixmap)
