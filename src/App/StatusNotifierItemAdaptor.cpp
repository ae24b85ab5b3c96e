#include "StatusNotifierItemAdaptor.h"

#include "StatusNotifierItem.h"

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), m_item(item) {}

QList<StatusNotifierPixmap> StatusNotifierItemAdaptor::iconPixmap() const {
    return {StatusNotifierPixmap::fromImage(m_item->content().image)};
}

StatusNotifierToolTip StatusNotifierItemAdaptor::toolTip() const {
    return {QString(), {}, m_item->content().accessibleText, QString()};
}

QString StatusNotifierItemAdaptor::xAyatanaLabel() const {
    return m_item->content().label;
}

QString StatusNotifierItemAdaptor::xAyatanaLabelGuide() const {
    return m_item->labelGuide();
}

void StatusNotifierItemAdaptor::Activate(int x, int y) {
    m_item->activate(x, y);
}

// The item has no menu and no secondary action: the panel window is its only interface.
void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}

void StatusNotifierItemAdaptor::ContextMenu(int, int) {}

void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}
