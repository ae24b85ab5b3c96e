#pragma once

#include <QDBusVariant>
#include <QMetaType>
#include <QString>

class QDBusArgument;

// One event of an EventGroup call, (isvu) on the wire: which entry, what happened ("clicked",
// "hovered", …), its data and when.
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

Q_DECLARE_METATYPE(DBusMenuEvent)
