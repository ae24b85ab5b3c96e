#pragma once

#include "StatusItemContent.h"

#include <QObject>
#include <QStringList>

class Clock;
class DesktopSettings;
class ZoneStore;

// What the status item shows: the pinned cities' times as text and as one image, or a globe when
// no pinned city can be shown. It says when anything the text depends on changed (every tick,
// every setting of the text, the desktop's scheme), and asks for the settings when the launch did.
class MenuBarLabel : public QObject {
    Q_OBJECT
public:
    MenuBarLabel(const ZoneStore& store, const Clock& clock, const DesktopSettings& desktop,
                 QObject* parent = nullptr);

    StatusItemContent content() const;

    // "Quorvel, " and the menu-bar text, with the local dot read as "Local"; "Quorvel" for the
    // globe (empty text).
    static QString accessibleText(const QString& menuBarText);
    static bool asksForSettings(const QStringList& launchArguments);

    // Once the label is shown: opens the settings when the launch asked for them.
    void appeared(const QStringList& launchArguments);

signals:
    void contentChanged();
    void settingsRequested();

private:
    const ZoneStore& m_store;
    const Clock& m_clock;
    const DesktopSettings& m_desktop;
};
