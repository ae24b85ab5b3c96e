/*
 * Tests how MenuBarWindow places itself, using the static placement function with fixed numbers.
 * Through toggle(), it tests opening and closing, the announced appearances and content that a
 * maker builds on first opening. It also covers hiding on focus loss and on Escape, and checks
 * that SettingsWindow fixes its size to that of its content.
 */
#include "App/MenuBarWindow.h"

#include "App/SettingsWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(MenuBarWindowPlacement, SitsUnderTheItemInsideTheScreen) {
    // The usable screen starts at y 30 and ends at y 1079.
    const QRect screen(0, 30, 1920, 1050); // a 30-point panel on top
    const QSize size = MenuBarWindow::windowSize;
    const struct {
        const char* name;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"unknown item: top-right corner", QRect(), QPoint(1520, 30)},
        {"item in the top panel: centred under it", QRect(900, 5, 20, 20), QPoint(709, 30)},
        {"item at the right edge: kept on screen", QRect(1900, 5, 20, 20), QPoint(1520, 30)},
        {"item at the left edge: kept on screen", QRect(2, 5, 20, 20), QPoint(0, 30)},
        {"item in a bottom panel: above it", QRect(900, 1050, 20, 20), QPoint(709, 570)},
    };
    // The expected points follow from the 400×480 window. For example, the anchor (900,5,20,20)
    // has QRect::center().x() 909, and 909 − 200 gives 709. Against the right edge, 1920 − 400
    // gives 1520. With a bottom-panel anchor at y 1050, 1050 − 480 gives 570.
    for (const auto& c : cases) {
        EXPECT_EQ(MenuBarWindow::placement(c.anchor, screen, size), c.expected) << c.name;
    }
}

TEST(MenuBarWindowTest, ClicksOnTheItemOpenAndCloseIt) {
    MenuBarWindow window;
    QSignalSpy appeared(&window, &MenuBarWindow::appeared);

    // An empty anchor still opens the window, at the top-right corner.
    window.toggle(QRect());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(400, 480));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    window.toggle(QRect());
    EXPECT_FALSE(window.isVisible());
    window.toggle(QRect());
    EXPECT_EQ(appeared.count(), 2) << "every appearance is announced";
}

TEST(MenuBarWindowTest, ContentFromAMakerIsMadeWhenTheWindowFirstOpens) {
    MenuBarWindow window;
    int made = 0;
    QLabel* content = nullptr;
    // The maker runs lazily; the lambda records each call and keeps the widget it returned.
    window.setContentMaker([&] {
        ++made;
        return content = new QLabel(QStringLiteral("Cities"));
    });
    EXPECT_EQ(made, 0) << "nothing is made before the window opens";

    window.toggle(QRect());
    ASSERT_EQ(made, 1);
    // The made widget is placed inside the window itself.
    EXPECT_EQ(content->window(), &window);
    EXPECT_TRUE(content->isVisible());
    window.toggle(QRect());
    window.toggle(QRect());
    EXPECT_EQ(made, 1) << "made once, then kept";
}

TEST(MenuBarWindowTest, LosingTheFocusHidesItAndTheSameClickDoesNotReopenIt) {
    MenuBarWindow window;
    window.toggle(QRect());
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(window.isVisible());

    // The toggle right after a deactivation is treated as the click that caused it and is ignored;
    // only the next toggle reopens.
    window.toggle(QRect()); // the click on the item that took the focus away
    EXPECT_FALSE(window.isVisible());
    window.toggle(QRect());
    EXPECT_TRUE(window.isVisible());
}

TEST(SettingsWindowTest, TakesTheSizeOfItsContent) {
    SettingsWindow window;
    auto* content = new QLabel(QStringLiteral("General"));
    content->setFixedSize(520, 300);
    window.setContent(content);
    window.present();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(520, 300));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable beyond its content";
}

TEST(MenuBarWindowTest, EscapeClosesItUnlessTheContentTakesTheKey) {
    MenuBarWindow window;
    window.toggle(QRect());
    ASSERT_TRUE(window.isVisible());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&window, &other);
    EXPECT_TRUE(window.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_FALSE(window.isVisible());
}
