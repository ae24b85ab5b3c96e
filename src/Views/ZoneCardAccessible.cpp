/*
 * Gives every ZoneCard an accessible interface that offers the card's QActions by their text, next
 * to the widget's usual actions, and triggers the first enabled one whose text matches. install()
 * registers the factory once.
 */
#include "ZoneCardAccessible.h"

#include <QAction>
#include <QWidget>

namespace {

// Answers only for widgets whose class name is "ZoneCard"; for anything else it returns null and
// leaves the object to other interfaces.
QAccessibleInterface* makeForCard(const QString& className, QObject* object) {
    if (className == QLatin1String("ZoneCard") && object && object->isWidgetType())
        return new ZoneCardAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

ZoneCardAccessible::ZoneCardAccessible(QWidget* card)
    : QAccessibleWidget(card, QAccessible::ListItem) {}

QStringList ZoneCardAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    for (const QAction* action : widget()->actions())
        names << action->text();
    return names;
}

void ZoneCardAccessible::doAction(const QString& name) {
    for (QAction* action : widget()->actions()) {
        if (action->isEnabled() && action->text() == name) {
            action->trigger();
            return;
        }
    }
    QAccessibleWidget::doAction(name);
}

void ZoneCardAccessible::install() {
    // A function-local static is initialized once, so later calls register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(makeForCard);
        return true;
    }();
    Q_UNUSED(installed);
}
