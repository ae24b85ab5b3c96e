#pragma once

#include "DBusMenuLayoutItem.h"
#include "StatusMenu.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <optional>

// The status item's menu as a com.canonical.dbusmenu object: a fixed layout of the app's own
// actions, so hosts that always ask the item for a menu get a valid one. Register it on the bus
// at `objectPath`; the interface itself is its adaptor.
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static inline const QString objectPath = QStringLiteral("/MenuBar");
    // The layout never changes, so its revision does not either.
    static constexpr uint revision = 1;

    explicit DBusMenuExporter(QObject* parent = nullptr);

    // The subtree under `parentId`, `depth` levels deep (-1: all), with only the named properties
    // (all when none are named); nothing for an unknown id.
    std::optional<DBusMenuLayoutItem> layout(int parentId, int depth,
                                             const QStringList& propertyNames) const;
    std::optional<QVariantMap> properties(int id, const QStringList& propertyNames) const;
    // A "clicked" on an entry chooses its command; false for an unknown id.
    bool handleEvent(int id, const QString& eventId);
    // Answers the call being served with an invalid-arguments error. QtDBus keeps the call's
    // context on the object an adaptor belongs to, so the adaptor refuses through here.
    void refuse(const QString& message);

signals:
    void commandChosen(StatusMenuCommand command);
};
