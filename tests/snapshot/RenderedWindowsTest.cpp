#include "ContrastRatio.h"
#include "PixelContrast.h"
#include "SnapshotRegistry.h"
#include "support/theme/AddZoneButton.h"
#include "support/theme/ElidedLabel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

// Every registered window state in every appearance, as rendered: each text must be readable on
// what is drawn under it, and no widget may lie outside its fixed-size window or be cut off.
namespace {

using ContrastRatio::readableText;
using PixelContrast::dominantColor;
using PixelContrast::shownArea;

// The text a widget draws with its palette, or none for widgets without text.
QString textOf(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->pixmap().isNull() ? label->text() : QString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
        return combo->currentText();
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    return {};
}

QColor textColorOf(const QWidget& widget) {
    // The app's style draws a checked push or tool button (a selected segment, an open
    // disclosure) on the highlight.
    const bool titledOnHighlight =
        qobject_cast<const QPushButton*>(&widget) || qobject_cast<const QToolButton*>(&widget);
    if (titledOnHighlight && static_cast<const QAbstractButton&>(widget).isChecked())
        return widget.palette().color(QPalette::HighlightedText);
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget);
        field && field->text().isEmpty())
        return widget.palette().color(QPalette::PlaceholderText);
    return widget.palette().color(widget.foregroundRole());
}

// Whether a text needs more room than the widget gives it, so that part of it is not shown.
bool textIsCut(const QLabel& label) {
    if (qobject_cast<const ElidedLabel*>(&label) || label.text().isEmpty() ||
        !label.pixmap().isNull())
        return false;
    const QRect room = label.contentsRect();
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    QSize needed;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setDocumentMargin(0);
        document.setHtml(label.text());
        document.setTextWidth(label.wordWrap() ? room.width() : -1);
        needed = document.size().toSize();
    } else {
        const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
        needed = label.fontMetrics()
                     .boundingRect(QRect(0, 0, room.width(), 100000), flags, label.text())
                     .size();
    }
    return needed.width() > room.width() + 1 || needed.height() > room.height() + 1;
}

// Whether a child may reach past its parent along an axis: only inside a scrolling viewport
// whose scroll bar for that axis can reach the rest.
bool scrollsAlong(const QWidget& parent, Qt::Orientation orientation) {
    const auto* area = parent.parentWidget()
                           ? qobject_cast<const QAbstractScrollArea*>(parent.parentWidget())
                           : nullptr;
    if (!area || area->viewport() != &parent)
        return false;
    const QScrollBar* bar =
        orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    return bar->isVisible() && bar->maximum() > 0;
}

bool leavesParent(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    if (!parent || widget.isWindow())
        return false;
    const QRect inside = parent->rect();
    const QRect place = widget.geometry();
    const bool outHorizontally = place.left() < inside.left() || place.right() > inside.right();
    const bool outVertically = place.top() < inside.top() || place.bottom() > inside.bottom();
    return (outHorizontally && !scrollsAlong(*parent, Qt::Horizontal)) ||
           (outVertically && !scrollsAlong(*parent, Qt::Vertical));
}

QString describe(const QWidget& widget) {
    const QString name = widget.objectName().isEmpty() ? QString() : " #" + widget.objectName();
    const QString text = textOf(widget).left(40);
    return QString::fromLatin1(widget.metaObject()->className()) + name +
           (text.isEmpty() ? QString() : " \"" + text + '"');
}

QStringList findingsIn(QWidget& window) {
    QStringList findings;
    const QImage image = window.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->window() != &window)
            continue;
        if (leavesParent(*widget))
            findings << describe(*widget) + " lies outside " + describe(*widget->parentWidget());
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && textIsCut(*label))
            findings << describe(*widget) + " is cut off";
        // The add button draws its own fixed ink on its own fill; the theme's tests check it.
        if (textOf(*widget).trimmed().isEmpty() || !widget->isEnabled() ||
            qobject_cast<const AddZoneButton*>(widget))
            continue;
        const QRect area = shownArea(*widget, window, ratio);
        if (area.isEmpty())
            continue;
        const QColor text = textColorOf(*widget);
        const QColor under = dominantColor(image, area);
        const double ratioFound = ContrastRatio::between(text, under);
        if (ratioFound < readableText)
            findings << QStringLiteral("%1: %2 on %3 is %4:1")
                            .arg(describe(*widget), text.name(), under.name())
                            .arg(ratioFound, 0, 'f', 2);
    }
    return findings;
}

TEST(RenderedWindowsTest, EveryTextIsReadableAndEveryWidgetStaysInItsWindow) {
    ASSERT_FALSE(registeredSnapshots().empty());
    for (const Snapshot& snapshot : registeredSnapshots()) {
        for (const SnapshotAppearance& appearance : snapshotAppearances()) {
            const ShownSnapshot shown = showSnapshot(snapshot, appearance);
            const QStringList findings = findingsIn(*shown.window);
            EXPECT_TRUE(findings.isEmpty())
                << snapshot.name.toStdString() << " (" << appearance.name.toStdString() << "):\n  "
                << findings.join(QStringLiteral("\n  ")).toStdString();
        }
    }
}

} // namespace
