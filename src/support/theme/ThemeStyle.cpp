/*
 * Implements the app's proxy style over Fusion. Each override checks for the elements and option
 * types the theme handles, and either draws or measures them itself or passes Fusion an adjusted
 * copy of the option. Every other case goes to Fusion unchanged. Scroll-bar geometry comes from
 * one helper, thumbRect, which both subControlRect and drawComplexControl use, so hit areas and
 * the drawn thumb agree. Destructive menu items are found through a dynamic property that
 * markDestructive sets on the action and drawControl reads back when the menu paints.
 */
#include "support/theme/ThemeStyle.h"

#include "support/theme/AppStyle.h"
#include "support/theme/ControlPainter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {
constexpr int scrollBarExtent = 10;
constexpr int thumbInset = 2;
constexpr int minimumThumb = 24;
constexpr int buttonTitlePadding = 10;
constexpr qreal focusFrameRadius = 3;
// Room on each side of a picker's text inside its field.
constexpr int pickerTextMargin = 2;
// The dynamic property on a QAction, written by markDestructive and read in drawControl.
const char* const destructiveProperty = "themeDestructive";

bool isChecked(const QStyleOption* option) {
    return option->state.testFlag(QStyle::State_On);
}

// Thumb length follows the visible share, page / (range + page), and is never shorter than 24
// pixels unless the bar itself is. Example: a 200-pixel bar with range 300 and page 100 gives
// 200·100/400 = 50; the thumb then travels over the remaining 150.
QRect thumbRect(const QStyleOptionSlider& bar) {
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    const int range = bar.maximum - bar.minimum;
    // An empty or inverted range gives a thumb filling the whole bar; the qint64 product avoids
    // overflow for long bars with large page steps.
    const int thumb = range <= 0
                          ? length
                          : std::clamp(int(qint64(length) * bar.pageStep / (range + bar.pageStep)),
                                       std::min(minimumThumb, length), length);
    // The position maps onto the free span, from 0 to length − thumb, honouring upsideDown.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - thumb, bar.upsideDown);
    return horizontal ? QRect(bar.rect.left() + start, bar.rect.top(), thumb, bar.rect.height())
                      : QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), thumb);
}

bool hasFocus(const QStyleOption* option) {
    return option->state.testFlag(QStyle::State_HasFocus);
}

bool hasKeyboardFocus(const QStyleOption* option) {
    // State_KeyboardFocusChange marks focus that arrived by keyboard, so callers show a ring after
    // tabbing but not after a click.
    return hasFocus(option) && option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// A checked button's title stands on the highlight, as a selected item's text does.
template <typename Option> Option onHighlight(const QStyleOption* option) {
    // Copies the option as its concrete type and sets both ButtonText and WindowText to the
    // highlighted text colour, covering either role the label is drawn with.
    Option label = *qstyleoption_cast<const Option*>(option);
    const QColor text = option->palette.color(QPalette::HighlightedText);
    label.palette.setColor(QPalette::ButtonText, text);
    label.palette.setColor(QPalette::WindowText, text);
    return label;
}

// Finds the item's action at the centre of the item rectangle; outside a QMenu there is none, so
// the item draws as usual.
const QAction* menuActionAt(const QStyleOption* option, const QWidget* widget) {
    const auto* menu = qobject_cast<const QMenu*>(widget);
    return menu ? menu->actionAt(option->rect.center()) : nullptr;
}
} // namespace

// Fusion is created by name and becomes the base style that every unhandled call goes to.
ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ThemeStyle::markDestructive(QAction& action) {
    action.setProperty(destructiveProperty, true);
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    // The 10-pixel bar extent and the 24-pixel thumb minimum match the constants thumbRect uses,
    // so Fusion's layout and this style's drawing agree.
    if (metric == PM_ScrollBarExtent)
        return scrollBarExtent;
    if (metric == PM_ScrollBarSliderMin)
        return minimumThumb;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl subControl, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Only scroll bars with a slider option are laid out here.
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect thumb = thumbRect(*bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    switch (subControl) {
    case SC_ScrollBarSlider:
        return thumb;
    case SC_ScrollBarGroove:
        return bar->rect;
    // The page areas are the bar before and after the thumb. Example: a vertical bar spanning
    // 0..199 with its thumb at 50..99 gives a sub page of 0..49 and an add page of 100..199.
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(bar->rect.topLeft(), QPoint(thumb.left() - 1, bar->rect.bottom()))
                          : QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), thumb.top() - 1));
    case SC_ScrollBarAddPage:
        return horizontal
                   ? QRect(QPoint(thumb.right() + 1, bar->rect.top()), bar->rect.bottomRight())
                   : QRect(QPoint(bar->rect.left(), thumb.bottom() + 1), bar->rect.bottomRight());
    default:
        // No arrow buttons and no first or last buttons.
        return {};
    }
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (control == CC_ToolButton && qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
        // Fusion marks a focused tool button with a faint frame; it gets the buttons' ring.
        QStyleOptionToolButton button = *qstyleoption_cast<const QStyleOptionToolButton*>(option);
        // Focus is cleared only in the copy, so Fusion draws no frame; the original option still
        // carries it for the keyboard check below.
        button.state &= ~State_HasFocus;
        QProxyStyle::drawComplexControl(control, &button, painter, widget);
        if (hasKeyboardFocus(option))
            ControlPainter::buttonFocusRing(*painter, *option);
        return;
    }
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A bar with nothing to scroll draws nothing, not even a track.
    if (bar->maximum <= bar->minimum)
        return;
    QColor thumb = bar->palette.color(QPalette::WindowText);
    // The thumb goes from 35 % to 55 % of the text colour while the thumb itself is pressed or
    // hovered.
    const bool active = bar->activeSubControls.testFlag(SC_ScrollBarSlider) &&
                        bar->state.testAnyFlags(State_Sunken | State_MouseOver);
    thumb.setAlphaF(active ? 0.55f : 0.35f);
    const QRectF shape =
        QRectF(thumbRect(*bar)).adjusted(thumbInset, thumbInset, -thumbInset, -thumbInset);
    // Half the shorter side rounds the ends fully: a 10-pixel bar inset by 2 on each side gives a
    // 6-pixel-wide thumb with radius 3.
    const qreal radius = std::min(shape.width(), shape.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(thumb);
    painter->drawRoundedRect(shape, radius, radius);
    painter->restore();
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    switch (element) {
    // These four primitives are drawn wholly by ControlPainter, and Fusion is not called for them.
    case PE_IndicatorCheckBox:
        ControlPainter::checkBox(*painter, *option);
        return;
    case PE_IndicatorRadioButton:
        ControlPainter::radioButton(*painter, *option);
        return;
    case PE_PanelButtonCommand:
        ControlPainter::buttonPanel(*painter, *option);
        return;
    case PE_FrameLineEdit:
        ControlPainter::textField(*painter, *option);
        return;
    case PE_FrameFocusRect:
        // Fusion's frame round a check box's or radio button's title is too faint to be found.
        if (option->state.testFlag(State_KeyboardFocusChange))
            ControlPainter::focusRing(*painter, option->rect, focusFrameRadius,
                                      option->palette.color(QPalette::Highlight));
        // Returning here also suppresses Fusion's frame when focus came from the mouse.
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    // Only the label's text colours change; the rest of the option passes to Fusion as it was.
    if (element == CE_PushButtonLabel && isChecked(option)) {
        const auto label = onHighlight<QStyleOptionButton>(option);
        QProxyStyle::drawControl(element, &label, painter, widget);
        return;
    }
    if (element == CE_ToolButtonLabel && isChecked(option)) {
        const auto label = onHighlight<QStyleOptionToolButton>(option);
        QProxyStyle::drawControl(element, &label, painter, widget);
        return;
    }
    // Any focused tab gets the ring, not only keyboard-focused ones. The ring is inset 2 pixels
    // inside the tab with radius 4 and drawn after Fusion paints the tab without focus.
    if (element == CE_TabBarTabLabel && hasFocus(option)) {
        // Fusion marks a focused tab only after keyboard navigation, and faintly.
        QStyleOptionTab tab = *qstyleoption_cast<const QStyleOptionTab*>(option);
        tab.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &tab, painter, widget);
        ControlPainter::focusRing(*painter, option->rect.adjusted(2, 2, -2, -2), 4,
                                  option->palette.color(QPalette::Highlight));
        return;
    }
    // The frame is drawn first and the ring over it on the same rectangle; the widget check limits
    // this to scroll areas.
    if (element == CE_ShapedFrame && hasKeyboardFocus(option) &&
        qobject_cast<const QAbstractScrollArea*>(widget)) {
        // A text area that takes the focus (to scroll by keys) shows it along its frame.
        QProxyStyle::drawControl(element, option, painter, widget);
        ControlPainter::focusRing(*painter, option->rect, focusFrameRadius,
                                  option->palette.color(QPalette::Highlight));
        return;
    }
    if (element == CE_MenuItem) {
        const QAction* action = menuActionAt(option, widget);
        // Only actions marked by markDestructive change: all three text roles take the destructive
        // colour resolved from the option's palette.
        if (action && action->property(destructiveProperty).toBool()) {
            QStyleOptionMenuItem item = *qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            const QColor red = AppStyle::destructive.resolved(option->palette);
            item.palette.setColor(QPalette::Text, red);
            item.palette.setColor(QPalette::WindowText, red);
            item.palette.setColor(QPalette::ButtonText, red);
            QProxyStyle::drawControl(element, &item, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    // Starts from Fusion's size and only ever widens it.
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Fusion leaves a title a few pixels from the bevel; a button sized to its title looks cut.
    if (type == CT_PushButton)
        result.rwidth() += 2 * buttonTitlePadding;
    // Fusion's picker draws its arrow wider at large font DPIs than its size hint allows for,
    // which then cuts the text short: the hint makes room for the text in the field drawn.
    if (const auto* picker = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        type == CT_ComboBox && picker) {
        // Measures Fusion's edit field in a picker of the proposed size, then widens by any
        // shortfall. Example: text 100 wide needs 104 with margins; a 96-pixel field adds 8.
        QStyleOptionComboBox sized = *picker;
        sized.rect = QRect(QPoint(), result);
        const int field = subControlRect(CC_ComboBox, &sized, SC_ComboBoxEditField, widget).width();
        result.rwidth() += std::max(0, size.width() + 2 * pickerTextMargin - field);
    }
    return result;
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    // A picker's pop-up takes the picker's palette rather than a bare menu's.
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
