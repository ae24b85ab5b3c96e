/*
 * Builds a window for each palette and each button kind, drives the button through every state,
 * grabs only the button's pixels, and measures its title band against the grab's dominant color.
 */
#include "App/AppPalettes.h"
#include "ContrastRatio.h"
#include "PixelContrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Each kind of button the windows use, in each state, light and dark, as the app's style draws
// it: the title reads at 4.5:1 or better on what the button draws under it.
namespace {

struct ButtonKind {
    const char* name;
    bool checkable;
    std::function<QAbstractButton*()> make;
};

// Auto-raise draws no frame at rest; the checkable variant puts its text beside a right arrow.
QToolButton* toolButton(bool checkable) {
    auto* button = new QToolButton;
    button->setText(QStringLiteral("Manual setup"));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    if (checkable) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setArrowType(Qt::RightArrow);
    }
    return button;
}

QPushButton* pushButton(bool checkable) {
    auto* button = new QPushButton(QStringLiteral("Check for Updates"));
    button->setCheckable(checkable);
    return button;
}

const ButtonKind kinds[] = {
    {"push button", false, [] { return pushButton(false); }},
    {"segment", true, [] { return pushButton(true); }},
    {"footer tool button", false, [] { return toolButton(false); }},
    {"disclosure", true, [] { return toolButton(true); }},
};

struct ButtonState {
    const char* name;
    bool checked;
    bool underPointer;
    bool down;
    bool focused;
};

// The test skips the checked rows for kinds that are not checkable.
const ButtonState states[] = {
    {"at rest", false, false, false, false},
    {"under the pointer", false, true, false, false},
    {"pressed", false, true, true, false},
    {"focused", false, false, false, true},
    {"checked", true, false, false, false},
    {"checked under the pointer", true, true, false, false},
    {"checked and pressed", true, true, true, false},
    {"checked and focused", true, false, false, true},
};

// The middle rows of the button, away from its edge and a focus ring: the title's strokes.
QRect titleBand(const QRect& button) {
    // The band starts 8 pixels in from each side and covers 7 rows, 3 above and 3 below the
    // middle. For an image 100 by 30, the center is (49, 14), giving x 8 to 91 and y 11 to 17.
    const QPoint middle = button.center();
    return QRect(button.left() + 8, middle.y() - 3, button.width() - 16, 7);
}

double titleContrast(QWidget& window, QAbstractButton& button, const ButtonState& state) {
    button.setChecked(state.checked);
    // The pointer state is set as an attribute only; no enter event is sent.
    button.setAttribute(Qt::WA_UnderMouse, state.underPointer);
    button.setDown(state.down);
    if (state.focused)
        button.setFocus(Qt::TabFocusReason);
    else
        button.clearFocus();
    const QImage image = window.grab(button.geometry()).toImage();
    // Released after the grab, so the next state does not start out pressed.
    button.setDown(false);
    const QRect all = image.rect();
    // The band is taken from image.rect(), whose origin is 0,0, not from the button's geometry in
    // the window.
    return PixelContrast::strongestContrast(image, titleBand(all),
                                            PixelContrast::dominantColor(image, all));
}

TEST(ButtonTitleContrastTest, EveryButtonTitleIsReadableInEveryState) {
    const struct {
        const char* name;
        const QPalette& palette;
    } appearances[] = {{"light", AppPalettes::light()}, {"dark", AppPalettes::dark()}};
    for (const auto& appearance : appearances) {
        for (const ButtonKind& kind : kinds) {
            // Set before the window and button exist, so they start with this appearance.
            QApplication::setPalette(appearance.palette);
            QWidget window;
            window.setPalette(appearance.palette);
            window.setAutoFillBackground(true);
            auto* row = new QHBoxLayout(&window);
            QAbstractButton* button = kind.make();
            row->addWidget(button);
            window.show();
            window.activateWindow();
            // Focus and active-window drawing need an active window; ASSERT ends the test if
            // activation never comes.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            for (const ButtonState& state : states) {
                if (state.checked && !kind.checkable)
                    continue;
                SCOPED_TRACE(std::string(appearance.name) + ", " + kind.name + ", " + state.name);
                EXPECT_GE(titleContrast(window, *button, state), ContrastRatio::readableText);
            }
        }
    }
}

} // namespace
