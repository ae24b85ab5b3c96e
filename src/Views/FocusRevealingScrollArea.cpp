#include "FocusRevealingScrollArea.h"

#include <QApplication>

FocusRevealingScrollArea::FocusRevealingScrollArea(QWidget* parent) : QScrollArea(parent) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { reveal(now); });
}

bool FocusRevealingScrollArea::focusNextPrevChild(bool next) {
    // QScrollArea would then scroll to the child that last had the focus here, even when Tab
    // has just taken the focus out of the area.
    return QWidget::focusNextPrevChild(next);
}

void FocusRevealingScrollArea::reveal(QWidget* focused) {
    if (!focused || !widget() || !widget()->isAncestorOf(focused))
        return;
    // A press gives the focus to the control under the pointer; scrolling it away then would
    // send the release elsewhere.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QRect place(focused->mapTo(viewport(), QPoint()), focused->size());
    const QRect view = viewport()->rect();
    if (view.contains(place) || place.width() > view.width() || place.height() > view.height())
        return;
    ensureWidgetVisible(focused);
}
