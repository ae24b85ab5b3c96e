/*
 * Checks that a scroll area brings a control into full view when it takes the focus from the
 * keyboard or from code, and leaves the scroll alone when the control is already wholly in view or
 * takes the focus from a mouse press. SetUp builds the window afresh for each test. The helpers
 * read the area's vertical scroll bar and test whether a widget's rectangle, mapped into the
 * viewport, fits inside it.
 */
#include "Views/FocusRevealingScrollArea.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

// A scroll area a few rows tall over a column of buttons, in an active window with one more
// button outside the area.
namespace {

class FocusRevealingScrollAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        outside = new QPushButton(QStringLiteral("Outside"));
        layout->addWidget(outside);
        area = new FocusRevealingScrollArea;
        area->setWidgetResizable(true);
        // The area takes no focus itself, so a Tab from the outside button lands on the first row
        // and not on the area.
        area->setFocusPolicy(Qt::NoFocus);
        // Twelve rows of 30 pixels in a 100 pixel area leave most rows outside the viewport and
        // give the bar a real range.
        area->setFixedHeight(100);
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        for (int index = 0; index < 12; ++index) {
            auto* button = new QPushButton(QStringLiteral("Row %1").arg(index));
            button->setFixedHeight(30);
            rows->addWidget(button);
            buttons.append(button);
        }
        area->setWidget(column);
        layout->addWidget(area);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        // The tests read QApplication::focusWidget, which only follows focus inside the active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QScrollBar& bar() const { return *area->verticalScrollBar(); }
    bool whollyInView(const QWidget& widget) const {
        // Places the widget's size at its origin in viewport coordinates. With a viewport 100
        // high, a row at y 80 and 30 high reaches 110, so it is not wholly in view.
        const QRect place(widget.mapTo(area->viewport(), QPoint()), widget.size());
        return area->viewport()->rect().contains(place);
    }

    std::unique_ptr<QWidget> window;
    QPushButton* outside = nullptr;
    FocusRevealingScrollArea* area = nullptr;
    QList<QPushButton*> buttons;
};

TEST_F(FocusRevealingScrollAreaTest, TheKeyboardOrCodeFocusScrollsAControlOutOfViewIntoIt) {
    // Scrolling to the bottom first puts the first row out of view, so the Tab has to scroll back
    // up to it.
    bar().setValue(bar().maximum());
    outside->setFocus(Qt::TabFocusReason);
    QTest::keyClick(outside, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttons.first());
    EXPECT_TRUE(whollyInView(*buttons.first())) << "Tab from outside the area";

    buttons.at(10)->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(whollyInView(*buttons.at(10))) << "a control handed the focus";
}

TEST_F(FocusRevealingScrollAreaTest, AControlInViewOrPressedWithThePointerStaysWhereItIs) {
    buttons.at(1)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(bar().value(), 0) << "already in full view";

    // The row the view's lower edge cuts through.
    QPushButton* cut = nullptr;
    // With the bar at 0, the loop keeps the last row that is partly visible but clipped.
    for (QPushButton* button : std::as_const(buttons))
        if (!whollyInView(*button) && !button->visibleRegion().isEmpty())
            cut = button;
    ASSERT_NE(cut, nullptr);
    // Two pixels below the row's top, which lies above the viewport's lower edge, so the press
    // hits the visible part.
    const QPoint inside = cut->mapTo(window.get(), QPoint(cut->width() / 2, 2));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(QApplication::focusWidget(), cut);
    // If the press scrolled the area, the release at the same window point would fall on a
    // different control.
    EXPECT_EQ(bar().value(), 0) << "the press gave the focus; the release must find the control";
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inside);
}

} // namespace
