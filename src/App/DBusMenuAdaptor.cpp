/*
 * Carries each dbusmenu call from the bus to the exporter that owns this adaptor and turns the
 * exporter's answers into replies. A found entry becomes the reply's data. An unknown id becomes
 * an invalid-arguments error, sent through the exporter, whose QDBusContext knows which call is in
 * progress. The adaptor holds no state beyond the exporter pointer.
 */
#include "DBusMenuAdaptor.h"

#include "DBusMenuExporter.h"

#include <QDBusMetaType>

namespace {
// QtDBus can marshal the layout, property and event structs only once their metatypes are
// registered, so this runs in the constructor, before the adaptor serves any call.
void registerDBusTypes() {
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
}
} // namespace

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenuExporter* exporter)
    : QDBusAbstractAdaptor(exporter), m_exporter(exporter) {
    registerDBusTypes();
}

// The revision is returned even for an unknown id. In that case the caller gets the error, and
// `layout` is left as it came in.
uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout) {
    if (auto found = m_exporter->layout(parentId, recursionDepth, propertyNames)) {
        layout = *found;
    } else {
        m_exporter->refuse(QStringLiteral("No menu entry with id %1").arg(parentId));
    }
    return DBusMenuExporter::revision;
}

// Unknown ids are dropped rather than refused: asking for ids 3 and 99 when only 3 exists answers
// one item.
QList<DBusMenuItemProperties> DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                                  const QStringList& names) {
    QList<DBusMenuItemProperties> found;
    for (const int id : ids) {
        if (auto properties = m_exporter->properties(id, names)) {
            found << DBusMenuItemProperties{id, *properties};
        }
    }
    return found;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    const auto properties = m_exporter->properties(id, {name});
    // An empty map means the entry exists but has no property of that name; this is refused just
    // like an unknown id.
    if (!properties || properties->isEmpty()) {
        m_exporter->refuse(QStringLiteral("No property %1 on menu entry %2").arg(name).arg(id));
        return QDBusVariant(QString());
    }
    return QDBusVariant(properties->value(name));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!m_exporter->handleEvent(id, eventId)) {
        m_exporter->refuse(QStringLiteral("No menu entry with id %1").arg(id));
    }
}

// Returns only the ids that have no entry; events on known ids are handled and leave nothing in
// the result.
QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events) {
    QList<int> idErrors;
    for (const DBusMenuEvent& event : events) {
        if (!m_exporter->handleEvent(event.id, event.eventId)) {
            idErrors << event.id;
        }
    }
    return idErrors;
}

// The layout is fixed: nothing ever needs updating before the menu opens.
bool DBusMenuAdaptor::AboutToShow(int) {
    return false;
}

// Only checks that each id exists; the list of entries needing an update is returned empty every
// time.
QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    idErrors.clear();
    for (const int id : ids) {
        if (!m_exporter->properties(id, {})) {
            idErrors << id;
        }
    }
    return {};
}
