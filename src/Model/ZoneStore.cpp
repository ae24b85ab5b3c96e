/*
 * Keeps the saved cities and the menu-bar settings in memory and mirrors them to a Defaults store.
 * The constructor reads the settings first, then the city list. A list that fails to decode is
 * kept aside and sets the recovery flag, which blocks every list change and write until
 * startNewCityListKeepingRecoveryCopy has saved a copy. List edits go through changeZones, which
 * edits a copy. setStoredZones then rebuilds the id index and signals, and persistZones writes the
 * encoded list.
 */
#include "ZoneStore.h"

#include "Platform/TimeZone.h"

#include <algorithm>

namespace {
const QString kZonesKey = QStringLiteral("quorvel.zones");
const QString kSeededKey = QStringLiteral("quorvel.seeded");
const QString kFormatKey = QStringLiteral("quorvel.format");
const QString kSeparatorKey = QStringLiteral("quorvel.separator");
const QString kCustomSeparatorKey = QStringLiteral("quorvel.customSeparator");
const QString kLocalIndicatorKey = QStringLiteral("quorvel.showsLocalMenuBarIndicator");
const QString kAgentAccessKey = QStringLiteral("quorvel.agentAccess");
const QString kAppearanceKey = QStringLiteral("quorvel.appearance");
const QString kRecoveryKeyPrefix = QStringLiteral("quorvel.zones.recovery.");

// Stores `value` in `field` and signals only when it differs.
template <typename T, typename Signal>
void assign(ZoneStore* store, T& field, const T& value, Signal changed) {
    // Values are compared with ==. The setters below still write to the defaults on every call,
    // whether or not the value changed.
    if (field == value)
        return;
    field = value;
    emit(store->*changed)();
}

// A key that is absent or holds a non-string gives no value, so callers fall back to their own
// defaults.
std::optional<QString> storedText(Defaults& defaults, const QString& key) {
    const std::optional<PlistValue> value = defaults.object(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

bool storedBoolean(Defaults& defaults, const QString& key, bool fallback) {
    const std::optional<PlistValue> value = defaults.object(key);
    return value && value->isBoolean() ? value->toBoolean() : fallback;
}

QString uppercaseUuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

ZoneStore::ZoneStore(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {
    loadSettings();
    load();
}

template <typename Change> void ZoneStore::changeZones(Change&& change) {
    // While recovery is needed the list is frozen, so the unreadable stored value is never
    // overwritten.
    if (m_needsStorageRecovery)
        return;
    SavedZoneList zones = m_storedZones;
    // A change that returns false means there is nothing to save, so no signal is sent and nothing
    // is written.
    if (!change(zones))
        return;
    setStoredZones(zones);
    persistZones();
}

SavedZoneList ZoneStore::pinnedZones() const {
    SavedZoneList pinned;
    std::copy_if(m_storedZones.begin(), m_storedZones.end(), std::back_inserter(pinned),
                 [](const SavedZone& zone) { return zone.isPinned; });
    return pinned;
}

void ZoneStore::setFormat(MenuBarFormat format) {
    assign(this, m_format, format, &ZoneStore::formatChanged);
    persistFormat();
}

void ZoneStore::setSeparator(MenuBarSeparator separator) {
    assign(this, m_separator, separator, &ZoneStore::separatorChanged);
    m_defaults.set(kSeparatorKey, PlistValue::string(separator.rawValue()));
}

void ZoneStore::setCustomSeparator(const QString& text) {
    assign(this, m_customSeparator, text, &ZoneStore::customSeparatorChanged);
    m_defaults.set(kCustomSeparatorKey, PlistValue::string(text));
}

void ZoneStore::setShowsLocalMenuBarIndicator(bool shows) {
    assign(this, m_showsLocalMenuBarIndicator, shows,
           &ZoneStore::showsLocalMenuBarIndicatorChanged);
    m_defaults.set(kLocalIndicatorKey, PlistValue::boolean(shows));
}

void ZoneStore::setAgentAccessEnabled(bool enabled) {
    assign(this, m_agentAccessEnabled, enabled, &ZoneStore::agentAccessEnabledChanged);
    m_defaults.set(kAgentAccessKey, PlistValue::boolean(enabled));
}

void ZoneStore::setAppearance(AppAppearance appearance) {
    assign(this, m_storedAppearance, appearance, &ZoneStore::appearanceChanged);
    m_defaults.set(kAppearanceKey, PlistValue::string(appearance.rawValue()));
}

void ZoneStore::addZone(const QString& identifier, const std::optional<QString>& customLabel,
                        bool isPinned) {
    changeZones([&](SavedZoneList& zones) {
        // Only identifiers that TimeZone::named accepts are added.
        if (!TimeZone::named(identifier))
            return false;
        // A duplicate means the same identifier with the same nickname, compared untrimmed. The
        // same zone under another nickname, or with none, is added as a separate city.
        const bool duplicate = std::any_of(zones.begin(), zones.end(), [&](const SavedZone& zone) {
            return zone.identifier == identifier && zone.customLabel == customLabel;
        });
        if (duplicate)
            return false;
        zones.append(SavedZone{QUuid::createUuid(), identifier, customLabel, isPinned});
        return true;
    });
}

void ZoneStore::rename(const QUuid& id, const std::optional<QString>& customLabel) {
    changeZones([&](SavedZoneList& zones) {
        const qsizetype index = indexOf(id);
        if (index < 0)
            return false;
        // No value, or a nickname that trims to empty, clears the nickname. Otherwise the trimmed
        // text is stored, so "  Home " becomes "Home".
        const QString trimmed = customLabel.value_or(QString()).trimmed();
        zones[index].customLabel =
            trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        return true;
    });
}

void ZoneStore::removeZone(const QUuid& id) {
    changeZones([&](SavedZoneList& zones) {
        // Removing an unknown id leaves the list equal, so setStoredZones sends no signal, but
        // persistZones still writes.
        zones.removeIf([&](const SavedZone& zone) { return zone.id == id; });
        return true;
    });
}

void ZoneStore::setPinned(const QUuid& id, bool pinned) {
    changeZones([&](SavedZoneList& zones) {
        const qsizetype index = indexOf(id);
        if (index < 0)
            return false;
        zones[index].isPinned = pinned;
        return true;
    });
}

void ZoneStore::togglePin(const QUuid& id) {
    changeZones([&](SavedZoneList& zones) {
        const qsizetype index = indexOf(id);
        if (index < 0)
            return false;
        zones[index].isPinned = !zones[index].isPinned;
        return true;
    });
}

void ZoneStore::move(const QList<int>& offsets, int to) {
    changeZones([&](SavedZoneList& zones) {
        const auto count = zones.size();
        // Offsets and `to` are both positions in the list before the move, and `to` may equal
        // count, which means the end.
        const auto outside = [count](int offset) { return offset < 0 || offset >= count; };
        // Offsets outside the list would address no city: refuse rather than guess.
        if (to < 0 || to > count || std::any_of(offsets.begin(), offsets.end(), outside))
            return false;
        SavedZoneList moving;
        SavedZoneList rest;
        qsizetype insertAt = to;
        for (qsizetype i = 0; i < count; ++i) {
            if (!offsets.contains(int(i))) {
                rest.append(zones[i]);
                continue;
            }
            moving.append(zones[i]);
            // Each moved city that sits before `to` shifts the insertion point back by one. For
            // example, with A B C D, offsets {0} and to 3, rest is B C D, insertAt becomes 2 and
            // the result is B C A D.
            if (i < to)
                --insertAt;
        }
        for (qsizetype i = 0; i < moving.size(); ++i)
            rest.insert(insertAt + i, moving[i]);
        zones = rest;
        return true;
    });
}

void ZoneStore::moveZones(const QList<QUuid>& ids, const std::optional<QUuid>& before) {
    // Repeated ids count once. A `before` that is itself being moved, or that is not in the list,
    // cancels the move.
    const QSet<QUuid> moved(ids.begin(), ids.end());
    if (moved.isEmpty())
        return;
    if (before && (moved.contains(*before) || indexOf(*before) < 0))
        return;
    changeZones([&](SavedZoneList& zones) {
        SavedZoneList moving;
        SavedZoneList rest;
        for (const SavedZone& zone : zones)
            (moved.contains(zone.id) ? moving : rest).append(zone);
        if (moving.isEmpty())
            return false;
        // With no `before`, the cities go to the end. Moved cities keep their relative order
        // either way.
        qsizetype insertAt = rest.size();
        if (before) {
            insertAt = std::find_if(rest.begin(), rest.end(),
                                    [&](const SavedZone& zone) { return zone.id == *before; }) -
                       rest.begin();
        }
        for (qsizetype i = 0; i < moving.size(); ++i)
            rest.insert(insertAt + i, moving[i]);
        // An order that comes out unchanged returns false, so nothing is signalled or written.
        if (rest == zones)
            return false;
        zones = rest;
        return true;
    });
}

void ZoneStore::startNewCityListKeepingRecoveryCopy() {
    if (!m_needsStorageRecovery || !m_unreadableStoredValue)
        return;
    // The current stored value is compared with the one found unreadable at load. If anything has
    // changed it since, the reset is refused.
    if (m_defaults.object(kZonesKey) != m_unreadableStoredValue) {
        setRecoveryMessage(
            QStringLiteral("Your saved data changed. Reopen Quorvel before starting a new list."));
        return;
    }
    // Each copy gets a fresh key, so earlier recovery copies are never overwritten.
    const QString recoveryKey = kRecoveryKeyPrefix + uppercaseUuidText(QUuid::createUuid());
    m_defaults.set(recoveryKey, *m_unreadableStoredValue);
    // The copy is read back and must match exactly before the unreadable list may be replaced.
    if (m_defaults.object(recoveryKey) != m_unreadableStoredValue) {
        setRecoveryMessage(QStringLiteral(
            "Could not preserve a recovery copy. Your saved data has not been replaced."));
        return;
    }
    // The flag must be cleared before persistZones, which skips writing while it is set. Setting
    // seeded stops the next start from adding the local zone to the new empty list.
    setNeedsStorageRecovery(false);
    m_unreadableStoredValue.reset();
    setRecoveryMessage(std::nullopt);
    m_defaults.set(kSeededKey, PlistValue::boolean(true));
    setStoredZones({});
    persistZones();
}

void ZoneStore::loadSettings() {
    if (const auto raw = storedText(m_defaults, kAppearanceKey)) {
        // An unknown raw appearance keeps the member's initial value.
        if (const auto appearance = AppAppearance::fromRawValue(*raw))
            assign(this, m_storedAppearance, *appearance, &ZoneStore::appearanceChanged);
    }
    const auto separatorText = storedText(m_defaults, kSeparatorKey);
    // These setters also write their values back, so a separator that is missing or unknown is
    // stored as vertical.
    setSeparator(MenuBarSeparator::fromRawValue(separatorText.value_or(QString()))
                     .value_or(MenuBarSeparator::vertical));
    // The stored custom text is cleaned with singleLine, so a line break in it is dropped on load.
    setCustomSeparator(MenuBarSeparator::singleLine(
        storedText(m_defaults, kCustomSeparatorKey).value_or(QString())));
    // Both Booleans default to true when the key is missing or does not hold a Boolean.
    setShowsLocalMenuBarIndicator(storedBoolean(m_defaults, kLocalIndicatorKey, true));
    setAgentAccessEnabled(storedBoolean(m_defaults, kAgentAccessKey, true));
}

void ZoneStore::load() {
    if (const std::optional<PlistValue> stored = m_defaults.object(kZonesKey)) {
        if (const auto zones = SavedZoneCoding::decode(*stored)) {
            // A readable list is written straight back through the binary writer, so a hand-made
            // XML list becomes binary.
            setStoredZones(*zones);
            persistZones();
        } else {
            // The raw value is kept so that startNewCityListKeepingRecoveryCopy can copy it and
            // detect outside changes.
            m_unreadableStoredValue = stored;
            setNeedsStorageRecovery(true);
        }
    }
    if (const auto raw = storedText(m_defaults, kFormatKey)) {
        if (const auto format = MenuBarFormat::fromRawValue(*raw))
            setFormat(*format);
    }
    // Seeding runs only when the list was readable or absent and no seeded flag exists. The flag
    // is then set even if the list was already non-empty, so seeding happens at most once.
    if (m_needsStorageRecovery || storedBoolean(m_defaults, kSeededKey, false))
        return;
    seedIfNeeded();
    m_defaults.set(kSeededKey, PlistValue::boolean(true));
}

void ZoneStore::seedIfNeeded() {
    // An existing list is never replaced. An empty one gets a single unpinned city in the
    // computer's current zone.
    if (!m_storedZones.isEmpty())
        return;
    setStoredZones({SavedZone{QUuid::createUuid(), TimeZone::currentDatabaseIdentifier(),
                              std::nullopt, false}});
    persistZones();
}

void ZoneStore::persistFormat() {
    m_defaults.set(kFormatKey, PlistValue::string(m_format.rawValue()));
}

void ZoneStore::persistZones() {
    if (m_needsStorageRecovery)
        return;
    const QByteArray encoded = SavedZoneCoding::encode(m_storedZones);
    // An empty encoding is not written, which leaves the previously stored list in place.
    if (encoded.isEmpty())
        return;
    m_defaults.set(kZonesKey, PlistValue::data(encoded));
}

void ZoneStore::setStoredZones(const SavedZoneList& zones) {
    if (m_storedZones == zones)
        return;
    m_storedZones = zones;
    // The index is rebuilt on every list change, so indexOf always matches m_storedZones.
    m_indexByID.clear();
    m_indexByID.reserve(zones.size());
    // Backwards, so a repeated id keeps the position of its first city.
    for (qsizetype index = zones.size() - 1; index >= 0; --index)
        m_indexByID.insert(zones.at(index).id, index);
    emit storedZonesChanged();
}

void ZoneStore::setNeedsStorageRecovery(bool needs) {
    assign(this, m_needsStorageRecovery, needs, &ZoneStore::needsStorageRecoveryChanged);
}

void ZoneStore::setRecoveryMessage(const std::optional<QString>& message) {
    assign(this, m_recoveryMessage, message, &ZoneStore::recoveryMessageChanged);
}

qsizetype ZoneStore::indexOf(const QUuid& id) const {
    // An unknown id gives -1, which every caller here treats as no match.
    return m_indexByID.value(id, -1);
}
