/*
 * Exposes the item's state to hosts as D-Bus properties and passes host calls on to the item. Each
 * getter reads the item's current content at the moment a host asks for it. The click and menu
 * methods hand their coordinates to the item's activate() and showMenu().
 */
#include "StatusNotifierItemAdaptor.h"

#include "DBusMenuExporter.h"
#include "StatusIcon.h"
#include "StatusNotifierItem.h"

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), m_item(item) {}

QString StatusNotifierItemAdaptor::title() const {
    return m_item->content().accessibleText;
}

QString StatusNotifierItemAdaptor::iconName() const {
    return StatusIcon::themeName;
}

QString StatusNotifierItemAdaptor::iconThemePath() const {
    return m_item->iconThemePath();
}

// Gives one pixmap per image, in the same order. A null image is not dropped: it becomes an empty
// 0×0 pixmap.
QList<StatusNotifierPixmap> StatusNotifierItemAdaptor::iconPixmap() const {
    QList<StatusNotifierPixmap> pixmaps;
    for (const QImage& icon : m_item->content().icons) {
        pixmaps << StatusNotifierPixmap::fromImage(icon);
    }
    return pixmaps;
}

// Hosts that draw only the icon still tell the times on hover.
StatusNotifierToolTip StatusNotifierItemAdaptor::toolTip() const {
    // The fields are the themed icon name, no pixmaps, the times as the title, and an empty
    // description.
    return {StatusIcon::themeName, {}, m_item->content().accessibleText, QString()};
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const {
    return QDBusObjectPath(DBusMenuExporter::objectPath);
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

// A middle click toggles the window too: there is no other action to give it.
void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) {
    m_item->activate(x, y);
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    m_item->showMenu(x, y);
}

// Scroll events are accepted and ignored.
void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}
