#include "ContrastRatio.h"
#include "PixelContrast.h"
#include "SnapshotRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>
#include <optional>

// Every registered window state in every appearance, as rendered: the outline of each control
// (a check box's or radio button's indicator, a button, a picker, a text field) stands out from
// what the control stands on by at least 3:1, a disabled control draws plainly weaker than the
// same control enabled, and each control that Tab reaches shows a focus mark that stands out by
// at least 3:1 from the control without the focus, at rest and under the pointer alike.
namespace {

using PixelContrast::shownArea;
using PixelContrast::strongestContrast;
using PixelContrast::surroundingColor;

constexpr double minimumBoundaryContrast = 3.0;
// An enabled control's strongest contrast is at least this many times its disabled one's.
constexpr double minimumDisabledFading = 1.5;
// How far into a control its outline is looked for.
constexpr int outlineDepth = 4;

QString describe(const QWidget& widget) {
    const QString name = widget.objectName().isEmpty() ? QString() : " #" + widget.objectName();
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    const QString text = button ? button->text().left(40) : QString();
    return QString::fromLatin1(widget.metaObject()->className()) + name +
           (text.isEmpty() ? QString() : " \"" + text + '"');
}

bool isControl(const QWidget& widget) {
    return qobject_cast<const QAbstractButton*>(&widget) ||
           qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget);
}

QRect indicatorOf(const QAbstractButton& button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(element, &option, &button);
}

// The part of a control that has an outline of its own, in the control's coordinates; none for
// borderless ones (flat buttons, tool buttons, frameless fields).
std::optional<QRect> outlinedPart(const QWidget& widget) {
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget))
        return indicatorOf(*box, QStyle::SE_CheckBoxIndicator);
    if (const auto* radio = qobject_cast<const QRadioButton*>(&widget))
        return indicatorOf(*radio, QStyle::SE_RadioButtonIndicator);
    if (const auto* button = qobject_cast<const QPushButton*>(&widget))
        return button->isFlat() ? std::nullopt : std::optional(widget.rect());
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        return field->hasFrame() ? std::optional(widget.rect()) : std::nullopt;
    if (qobject_cast<const QComboBox*>(&widget))
        return widget.rect();
    return std::nullopt;
}

// The weakest side of `area`: each side is looked at across its middle, from its edge a few
// pixels inwards, at the pixel that stands out most from `background`.
double outlineContrast(const QImage& image, const QRect& area, const QColor& background) {
    const int depth = std::min({outlineDepth, area.width() / 2, area.height() / 2});
    const QPoint middle = area.center();
    const QRect sides[] = {
        QRect(area.left(), middle.y(), depth, 1),
        QRect(area.right() - depth + 1, middle.y(), depth, 1),
        QRect(middle.x(), area.top(), 1, depth),
        QRect(middle.x(), area.bottom() - depth + 1, 1, depth),
    };
    double weakest = 21;
    for (const QRect& side : sides)
        weakest = std::min(weakest, strongestContrast(image, side, background));
    return weakest;
}

bool shows(const QWidget& widget, const QWidget& window) {
    return widget.isVisibleTo(&window) && widget.window() == &window;
}

struct Tally {
    int outlines = 0;
    int disabled = 0;
};

QStringList outlineFindings(QWidget& window, Tally& tally) {
    QStringList findings;
    const QImage image = window.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!shows(*widget, window) || !widget->isEnabled())
            continue;
        const auto part = outlinedPart(*widget);
        if (!part)
            continue;
        // A control scrolled partly out of view shows only some of its outline.
        const QRect area = shownArea(*widget, window, ratio, *part);
        if (area.size() != (QSizeF(part->size()) * ratio).toSize())
            continue;
        ++tally.outlines;
        const QColor background = surroundingColor(image, area);
        const double found = outlineContrast(image, area, background);
        if (found < minimumBoundaryContrast)
            findings << QStringLiteral("%1: outline on %2 is %3:1")
                            .arg(describe(*widget), background.name())
                            .arg(found, 0, 'f', 2);
    }
    return findings;
}

// The strongest contrast the control's pixels have against what it stands on.
double strongestOf(QWidget& window, const QWidget& widget) {
    const QImage image = window.grab().toImage();
    const QRect area = shownArea(widget, window, image.devicePixelRatio());
    return strongestContrast(image, area, surroundingColor(image, area));
}

QStringList fadingFindings(QWidget& window, Tally& tally) {
    QStringList findings;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // A control disabled with its parent is judged with the parent.
        if (!shows(*widget, window) || widget->isEnabled() || !isControl(*widget) ||
            !widget->parentWidget()->isEnabled() || shownArea(*widget, window, 1).isEmpty())
            continue;
        ++tally.disabled;
        const double disabled = strongestOf(window, *widget);
        widget->setEnabled(true);
        const double enabled = strongestOf(window, *widget);
        widget->setEnabled(false);
        if (enabled < disabled * minimumDisabledFading)
            findings << QStringLiteral("%1: disabled %2:1, enabled %3:1")
                            .arg(describe(*widget))
                            .arg(disabled, 0, 'f', 2)
                            .arg(enabled, 0, 'f', 2);
    }
    return findings;
}

// What a focused control is compared with: the focus must not pass for either.
struct Unfocused {
    const char* name;
    bool underPointer;
};
constexpr Unfocused unfocusedLooks[] = {{"at rest", false}, {"under the pointer", true}};

void setUnderPointer(QWidget& widget, bool under) {
    widget.setAttribute(Qt::WA_UnderMouse, under);
    if (under) {
        const QPointF middle = QRectF(widget.rect()).center();
        QEnterEvent enter(middle, middle, widget.mapToGlobal(middle));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

QImage lookOf(QWidget& window, QWidget& widget, bool focused, bool underPointer) {
    // The window may have given the control its first focus before the keyboard was in use.
    widget.clearFocus();
    if (focused)
        widget.setFocus(Qt::TabFocusReason);
    setUnderPointer(widget, underPointer);
    const QImage look =
        window.grab(QRect(widget.mapTo(&window, QPoint()), widget.size())).toImage();
    setUnderPointer(widget, false);
    widget.clearFocus();
    return look;
}

// What the focus changes: the pixels that change by at least 3:1, and the part of the control
// any change lies in (the whole control for a ring round it, one row for a list).
struct FocusMark {
    int strongPixels = 0;
    QRect marked;
};

FocusMark focusMark(const QImage& focused, const QImage& unfocused) {
    FocusMark mark;
    for (int y = 0; y < std::min(focused.height(), unfocused.height()); ++y)
        for (int x = 0; x < std::min(focused.width(), unfocused.width()); ++x) {
            const QColor now = focused.pixelColor(x, y);
            const QColor before = unfocused.pixelColor(x, y);
            if (now == before)
                continue;
            mark.marked |= QRect(x, y, 1, 1);
            mark.strongPixels += ContrastRatio::between(now, before) >= minimumBoundaryContrast;
        }
    return mark;
}

// A line one pixel wide along most of the marked part's edge; rounded corners take the rest.
int neededPixels(const QRect& marked) {
    return 2 * (marked.width() + marked.height()) * 4 / 5;
}

bool takesTabFocus(const QWidget& widget) {
    return widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QStringList focusFindings(QWidget& window, int& marks) {
    QStringList findings;
    // Only the application's active window gives a control the focus; the keyboard moves it.
    QApplication::setActiveWindow(&window);
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    const qreal ratio = window.devicePixelRatioF();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!shows(*widget, window) || !takesTabFocus(*widget))
            continue;
        // Only a control wholly in view: taking the focus would scroll any other.
        if (shownArea(*widget, window, ratio).size() != (QSizeF(widget->size()) * ratio).toSize())
            continue;
        ++marks;
        const QImage focused = lookOf(window, *widget, true, false);
        for (const Unfocused& look : unfocusedLooks) {
            const FocusMark mark =
                focusMark(focused, lookOf(window, *widget, false, look.underPointer));
            if (mark.marked.isEmpty() || mark.strongPixels < neededPixels(mark.marked))
                findings << QStringLiteral("%1: focus mark against %2 is %3 pixels, not %4")
                                .arg(describe(*widget), QString::fromLatin1(look.name))
                                .arg(mark.strongPixels)
                                .arg(neededPixels(mark.marked));
        }
    }
    return findings;
}

TEST(ControlBoundaryTest, EveryFocusMarkStandsOutFromTheControlAtRestAndUnderThePointer) {
    int marks = 0;
    for (const Snapshot& snapshot : registeredSnapshots()) {
        for (const SnapshotAppearance& appearance : snapshotAppearances()) {
            const ShownSnapshot shown = showSnapshot(snapshot, appearance);
            const QStringList findings = focusFindings(*shown.window, marks);
            EXPECT_TRUE(findings.isEmpty())
                << snapshot.name.toStdString() << " (" << appearance.name.toStdString() << "):\n  "
                << findings.join(QStringLiteral("\n  ")).toStdString();
        }
    }
    EXPECT_GT(marks, 0);
}

TEST(ControlBoundaryTest, EveryOutlineStandsOutAndEveryDisabledControlLooksDisabled) {
    Tally tally;
    for (const Snapshot& snapshot : registeredSnapshots()) {
        for (const SnapshotAppearance& appearance : snapshotAppearances()) {
            const ShownSnapshot shown = showSnapshot(snapshot, appearance);
            const QStringList findings =
                outlineFindings(*shown.window, tally) + fadingFindings(*shown.window, tally);
            EXPECT_TRUE(findings.isEmpty())
                << snapshot.name.toStdString() << " (" << appearance.name.toStdString() << "):\n  "
                << findings.join(QStringLiteral("\n  ")).toStdString();
        }
    }
    // The states hold controls of both kinds, or the checks above prove nothing.
    EXPECT_GT(tally.outlines, 0);
    EXPECT_GT(tally.disabled, 0);
}

} // namespace
