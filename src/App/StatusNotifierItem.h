#pragma once

#include "StatusItem.h"

#include <QDBusConnection>
#include <QString>

class StatusNotifierItemAdaptor;
class QDBusServiceWatcher;

// The status item as a StatusNotifierItem on a session bus, registered with the panel's
// StatusNotifierWatcher (and registered again whenever a watcher takes over the name).
class StatusNotifierItem : public StatusItem {
    Q_OBJECT
public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString objectPath = QStringLiteral("/StatusNotifierItem");

    explicit StatusNotifierItem(QDBusConnection connection, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    static bool watcherPresent(const QDBusConnection& connection);

    // Claims the item's bus name and object path; false when the bus refuses either.
    bool publish();
    void setContent(const StatusItemContent& content) override;

    const StatusItemContent& content() const { return m_content; }
    QString serviceName() const { return m_serviceName; }
    // The width a host should reserve for the label, so that it does not jump as digits change.
    QString labelGuide() const;

    void activate(int x, int y);

private:
    void registerWithWatcher();

    QDBusConnection m_connection;
    QString m_serviceName;
    StatusItemContent m_content;
    StatusNotifierItemAdaptor* m_adaptor;
    QDBusServiceWatcher* m_watcherWatch;
    bool m_announced = false;
};
