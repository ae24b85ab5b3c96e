#pragma once

#include "StatusItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

class DBusMenuExporter;
class StatusNotifierItemAdaptor;

// The status item as a StatusNotifierItem on a session bus: the square glyph as its icon, the
// times as its label and tooltip, and a dbusmenu of the app's actions. Registering it with the
// panel's watcher is the host's call, whenever a watcher (again) takes the name.
class StatusNotifierItem : public StatusItem {
    Q_OBJECT
public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString objectPath = QStringLiteral("/StatusNotifierItem");

    // `iconThemePath` is where hosts also look for the themed icon (the bundle's own copy).
    StatusNotifierItem(QDBusConnection connection, QString iconThemePath,
                       QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Claims the item's object paths; false when the connection refuses them.
    bool publish();
    // Asks the watcher to show the item, after the item's bus name is its own (asked for the
    // first time); registrationAnswered() tells how it answered, or that the bus refused the
    // name.
    void registerWithWatcher();
    // Whether a watcher's name for an item (as in RegisteredStatusNotifierItems and its signals:
    // the bus name, well-known or unique, optionally followed by the object path) is this item.
    bool isNamedBy(const QString& watcherItemName) const;
    void setContent(const StatusItemContent& content) override;
    // Where a click or a menu request last said the item was, else where the pointer was when
    // an entry of its menu was last chosen (a panel opens the menu at its item), where the app
    // can ask the pointer (X11).
    QRect place() const override { return m_place; }

    const StatusItemContent& content() const { return m_content; }
    QString serviceName() const { return m_serviceName; }
    QString iconThemePath() const { return m_iconThemePath; }
    // The width a host should reserve for the label, so that it does not jump as digits change.
    QString labelGuide() const;

    void activate(int x, int y);
    void showMenu(int x, int y);

signals:
    void registrationAnswered(bool accepted);

private:
    static QDBusMessage busCall(const QString& method);
    void requestName();
    void unpublish();

    QDBusConnection m_connection;
    QString m_serviceName;
    QString m_iconThemePath;
    StatusItemContent m_content;
    StatusNotifierItemAdaptor* m_adaptor;
    DBusMenuExporter* m_menu;
    bool m_announced = false;
    bool m_nameAsked = false;
    bool m_named = false;
    QRect m_place;
};
