/*
 * Converts a QImage into the pixel layout that status notifier hosts read. It also marshals the
 * result as a D-Bus structure of width, height and bytes; a null image gives 0×0 with no bytes.
 */
#include "StatusNotifierPixmap.h"

#include <QDBusArgument>
#include <QtEndian>

StatusNotifierPixmap StatusNotifierPixmap::fromImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // Converting first makes every scanline a row of 32-bit ARGB words in host order, whatever the
    // source format.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierPixmap pixmap{argb.width(), argb.height(), {}};
    pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<uchar*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x, out += 4) {
            // Writing each word big-endian puts alpha first, so an opaque red 0xFFFF0000 becomes
            // the bytes FF FF 00 00 on any host.
            qToBigEndian(line[x], out);
        }
    }
    return pixmap;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}
