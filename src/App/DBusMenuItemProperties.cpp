/*
 * Marshals one entry's properties as a D-Bus structure holding its id and then its property map.
 * Reading takes the fields back in the same order.
 */
#include "DBusMenuItemProperties.h"

#include <QDBusArgument>

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}
