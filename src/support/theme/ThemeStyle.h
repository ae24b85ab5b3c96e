#pragma once

#include <QProxyStyle>

// The app's widget style: Fusion with the parts the theme draws its own way. Scroll bars are a
// thin rounded thumb in the text colour over no track and without arrow buttons; check boxes,
// radio buttons, buttons and text fields are outlined in the theme's control edge
// (ControlPainter); a checked push or tool button (a segment of a segmented picker, an open
// disclosure) is filled with the highlight colour and titled in the highlighted text colour; a menu
// item whose action is marked destructive is drawn in the destructive colour; push buttons keep
// room around their titles; focused tabs, controls and scrolling text areas show a focus ring that
// stands out from the control without the focus.
class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    ThemeStyle();

    // Marks `action` as destructive, for menus drawn by this style.
    static void markDestructive(QAction& action);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
