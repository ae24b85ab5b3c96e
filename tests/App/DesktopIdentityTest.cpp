#include "App/DesktopIdentity.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

// Every window names the app's desktop entry and shows the bundle's icon, so taskbars and title
// bars group and draw it as the app, not as a generic window.
TEST(DesktopIdentity, WindowsCarryTheEntryAndTheBundlesIcon) {
    DesktopIdentity::apply(QStringLiteral(QUORVEL_BUNDLE_DIR));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("dev.tessom.quorvel"));

    const QWidget window;
    const QImage icon = window.windowIcon().pixmap(48).toImage();
    ASSERT_FALSE(icon.isNull())
        << DesktopIdentity::iconPath(QStringLiteral(QUORVEL_BUNDLE_DIR)).toStdString();
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "a round icon";
    EXPECT_EQ(icon.pixelColor(5, 20), QColor(0x1f, 0x4f, 0x46)) << "the globe's disc";
}
