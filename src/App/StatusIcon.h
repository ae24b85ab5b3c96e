#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The status item's square glyph, a globe: as the name of the symbolic icon installed in the
// hicolor theme (hosts tint it to their panel) and drawn in the icon sizes hosts ask for.
namespace StatusIcon {
inline const QString themeName = QStringLiteral("dev.tessom.quorvel-symbolic");
inline const QList<int> sizes{16, 22, 24, 32, 48, 64};

// One square image per size, light on a dark desktop and dark on a light one.
QList<QImage> images(bool dark);
} // namespace StatusIcon
