#pragma once

#include "AppAppearance.h"
#include "MenuBarFormat.h"
#include "MenuBarSeparator.h"
#include "Platform/Defaults.h"
#include "SavedZone.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <optional>

// The saved cities and the display and access settings, persisted in the defaults domain at once.
// Every property signals only when its value really changes; the settings are nevertheless written
// on every assignment. An unreadable saved list puts the store into recovery: the list is then
// read-only until startNewCityListKeepingRecoveryCopy() succeeds.
class ZoneStore : public QObject {
    Q_OBJECT
public:
    explicit ZoneStore(Defaults& defaults, QObject* parent = nullptr);

    const SavedZoneList& storedZones() const { return m_storedZones; }
    // The position of the first city with `id`, or -1. Constant time, so callers that hold an id
    // never walk the list.
    qsizetype indexOf(const QUuid& id) const;
    SavedZoneList pinnedZones() const;
    bool canAddCity() const { return !m_needsStorageRecovery; }
    bool needsStorageRecovery() const { return m_needsStorageRecovery; }
    const std::optional<QString>& recoveryMessage() const { return m_recoveryMessage; }

    MenuBarFormat format() const { return m_format; }
    void setFormat(MenuBarFormat format);
    MenuBarSeparator separator() const { return m_separator; }
    void setSeparator(MenuBarSeparator separator);
    const QString& customSeparator() const { return m_customSeparator; }
    void setCustomSeparator(const QString& text);
    bool showsLocalMenuBarIndicator() const { return m_showsLocalMenuBarIndicator; }
    void setShowsLocalMenuBarIndicator(bool shows);
    bool agentAccessEnabled() const { return m_agentAccessEnabled; }
    void setAgentAccessEnabled(bool enabled);
    AppAppearance appearance() const { return m_storedAppearance; }
    void setAppearance(AppAppearance appearance);

    void addZone(const QString& identifier, const std::optional<QString>& customLabel,
                 bool isPinned);
    void rename(const QUuid& id, const std::optional<QString>& customLabel);
    void removeZone(const QUuid& id);
    void setPinned(const QUuid& id, bool pinned);
    void togglePin(const QUuid& id);
    // Moves the cities at `offsets` in front of the city at `to` (the count means the end).
    void move(const QList<int>& offsets, int to);
    void moveZones(const QList<QUuid>& ids, const std::optional<QUuid>& before);
    void startNewCityListKeepingRecoveryCopy();

signals:
    void storedZonesChanged();
    void needsStorageRecoveryChanged();
    void recoveryMessageChanged();
    void formatChanged();
    void separatorChanged();
    void customSeparatorChanged();
    void showsLocalMenuBarIndicatorChanged();
    void agentAccessEnabledChanged();
    void appearanceChanged();

private:
    void loadSettings();
    void load();
    void seedIfNeeded();
    void persistFormat();
    void persistZones();
    void setStoredZones(const SavedZoneList& zones);
    void setNeedsStorageRecovery(bool needs);
    void setRecoveryMessage(const std::optional<QString>& message);
    // Runs a list operation under the shared rules: refused during recovery, and the result
    // assigned and written whenever `change` accepts (returns true).
    template <typename Change> void changeZones(Change&& change);

    Defaults& m_defaults;
    bool m_needsStorageRecovery = false;
    std::optional<QString> m_recoveryMessage;
    std::optional<PlistValue> m_unreadableStoredValue;
    SavedZoneList m_storedZones;
    // Rebuilt with every new list: id -> position of its first city.
    QHash<QUuid, qsizetype> m_indexByID;
    MenuBarFormat m_format = MenuBarFormat::labelTime24;
    AppAppearance m_storedAppearance = AppAppearance::system;
    MenuBarSeparator m_separator = MenuBarSeparator::vertical;
    QString m_customSeparator;
    bool m_showsLocalMenuBarIndicator = true;
    bool m_agentAccessEnabled = true;
};
