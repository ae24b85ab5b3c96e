/*
 * Declares the dbusmenu wire surface. The four read-only properties answer constants, and each
 * public slot becomes a bus method that forwards to the exporter.
 */
#pragma once

#include "DBusMenuEvent.h"
#include "DBusMenuItemProperties.h"
#include "DBusMenuLayoutItem.h"

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QStringList>

class DBusMenuExporter;

// The com.canonical.dbusmenu interface (version 3) of the exporter: the wire side only; every
// answer comes from the exporter.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // The exporter becomes the adaptor's QObject parent, so the adaptor is deleted with it and
    // m_exporter stays valid for the adaptor's whole life.
    explicit DBusMenuAdaptor(DBusMenuExporter* exporter);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // QtDBus treats non-const reference parameters as output arguments, so the reply carries the
    // returned revision followed by the layout.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   DBusMenuLayoutItem& layout);
    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                     const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenuExporter* m_exporter;
};
