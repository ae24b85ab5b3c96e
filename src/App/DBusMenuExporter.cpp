/*
 * Answers menu queries from a fixed menu that is one level deep. Id 0 is the root, and every other
 * id is looked up in StatusMenu. Each answer is built fresh by allProperties and then filtered by
 * the requested names. A click becomes the commandChosen signal, and errors go back through the
 * QDBusContext of the call being served.
 */
#include "DBusMenuExporter.h"

#include "DBusMenuAdaptor.h"

namespace {
constexpr int rootId = 0;

// The id must exist, because a non-root entry is used here without a null check. An entry with no
// command is shown as a separator.
QVariantMap allProperties(int id) {
    if (id == rootId) {
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    }
    const StatusMenuEntry* entry = StatusMenu::entry(id);
    if (!entry->command) {
        return {{QStringLiteral("type"), QStringLiteral("separator")},
                {QStringLiteral("visible"), true}};
    }
    return {{QStringLiteral("label"), entry->text},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("visible"), true}};
}

// Names the map lacks are skipped, not reported: asking a command entry for label and icon-name
// yields just label.
QVariantMap only(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap chosen;
    for (const QString& name : names) {
        if (properties.contains(name)) {
            chosen.insert(name, properties.value(name));
        }
    }
    return chosen;
}

bool exists(int id) {
    return id == rootId || StatusMenu::entry(id) != nullptr;
}
} // namespace

DBusMenuExporter::DBusMenuExporter(QObject* parent) : QObject(parent) {
    // The adaptor is parented to this object, which owns it, so nothing else needs to keep a
    // pointer to it.
    new DBusMenuAdaptor(this);
}

std::optional<DBusMenuLayoutItem> DBusMenuExporter::layout(int parentId, int depth,
                                                           const QStringList& propertyNames) const {
    if (!exists(parentId)) {
        return std::nullopt;
    }
    DBusMenuLayoutItem node{parentId, only(allProperties(parentId), propertyNames), {}};
    // Only the root has children: the menu is one level deep.
    if (parentId == rootId && depth != 0) {
        for (const StatusMenuEntry& entry : StatusMenu::entries()) {
            node.children << DBusMenuLayoutItem{
                entry.id, only(allProperties(entry.id), propertyNames), {}};
        }
    }
    return node;
}

std::optional<QVariantMap> DBusMenuExporter::properties(int id,
                                                        const QStringList& propertyNames) const {
    if (!exists(id)) {
        return std::nullopt;
    }
    return only(allProperties(id), propertyNames);
}

bool DBusMenuExporter::handleEvent(int id, const QString& eventId) {
    if (!exists(id)) {
        return false;
    }
    const StatusMenuEntry* entry = StatusMenu::entry(id);
    // The entry check covers the root, which has no entry: events on id 0 are accepted and
    // ignored.
    if (eventId == QLatin1String("clicked") && entry && entry->command) {
        emit commandChosen(*entry->command);
    }
    return true;
}

void DBusMenuExporter::refuse(const QString& message) {
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::InvalidArgs, message);
    }
}
