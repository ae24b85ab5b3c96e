#pragma once

#include "StatusItem.h"

#include <QDBusConnection>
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

    // Claims the item's bus name and object paths; false when the bus refuses any of them.
    bool publish();
    void registerWithWatcher();
    void setContent(const StatusItemContent& content) override;

    const StatusItemContent& content() const { return m_content; }
    QString serviceName() const { return m_serviceName; }
    QString iconThemePath() const { return m_iconThemePath; }
    // The width a host should reserve for the label, so that it does not jump as digits change.
    QString labelGuide() const;

    void activate(int x, int y);
    void showMenu(int x, int y);

private:
    void unpublish();

    QDBusConnection m_connection;
    QString m_serviceName;
    QString m_iconThemePath;
    StatusItemContent m_content;
    StatusNotifierItemAdaptor* m_adaptor;
    DBusMenuExporter* m_menu;
    bool m_announced = false;
};
