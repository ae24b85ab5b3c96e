/*
 * Checks ZoneStore when the saved city list in the defaults domain cannot be read. The store then
 * refuses every list edit and leaves the damaged value byte for byte, while settings in other keys
 * still save. startNewCityListKeepingRecoveryCopy first writes the damaged value under a recovery
 * key with an upper-case UUID suffix and reads it back. Only then does it write an empty list and
 * the seeded flag. If the stored value changed since start, or the copy does not stick, nothing is
 * replaced and recoveryMessage explains why. Signals fire only when the flag or the message
 * actually changes.
 */
#include "ZoneStoreFixture.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

using ZoneStoreRecovery = ZoneStoreFixture;

// Compared with the store's message text exactly.
const QString kChangedMessage =
    QStringLiteral("Your saved data changed. Reopen Quorvel before starting a new list.");
const QString kNotPreservedMessage =
    QStringLiteral("Could not preserve a recovery copy. Your saved data has not been replaced.");

// One entry holding id and identifier but no isPinned, encoded as a binary property list and
// stored as data. It parses as a property list but cannot decode as a city list.
PlistValue listMissingIsPinned() {
    const PlistValue::Dictionary entry{
        {"id", PlistValue::string("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B")},
        {"identifier", PlistValue::string("Asia/Tokyo")}};
    return PlistValue::data(PlistValue::array({PlistValue::dictionary(entry)}).toBinary());
}

// Only recovery copies carry this prefix; whatever follows it is the copy's UUID.
QStringList recoveryKeys(const QJsonObject& domain) {
    QStringList keys;
    for (const QString& key : domain.keys()) {
        if (key.startsWith("quorvel.zones.recovery."))
            keys << key;
    }
    return keys;
}

TEST_F(ZoneStoreRecovery, UnreadableListFreezesTheListButNotTheSettings) {
    // A string and a number are the wrong stored type, the bytes are no property list, and the
    // last case is a valid property list missing a required field.
    const std::pair<const char*, PlistValue> unreadable[] = {
        {"text", PlistValue::string("Asia/Tokyo")},
        {"number", PlistValue::integer(42)},
        {"data that is no property list", PlistValue::data(QByteArray("\x00\x01garbage", 9))},
        {"entry without isPinned", listMissingIsPinned()},
    };
    for (const auto& [name, value] : unreadable) {
        // Without the seeded flag, a store that treated the list as absent would seed a city; the
        // checks below show it does not.
        defaults().remove("quorvel.seeded");
        defaults().set("quorvel.zones", value);
        ZoneStore& store = start();
        EXPECT_TRUE(store.needsStorageRecovery()) << name;
        EXPECT_FALSE(store.canAddCity()) << name;
        EXPECT_TRUE(store.storedZones().isEmpty()) << name;
        EXPECT_EQ(store.recoveryMessage(), std::nullopt) << name;

        // Every edit, whether given a real zone, a null id, an index or a fresh id, must leave the
        // list empty and the stored value unchanged.
        store.addZone("Asia/Tokyo", std::nullopt, true);
        store.rename(QUuid(), "x");
        store.removeZone(QUuid());
        store.move({0}, 0);
        store.moveZones({QUuid::createUuid()}, std::nullopt);
        EXPECT_TRUE(store.storedZones().isEmpty()) << name;
        EXPECT_EQ(defaults().object("quorvel.zones"), value) << name;
        EXPECT_FALSE(defaults().object("quorvel.seeded")) << name;

        // Settings live in their own keys, so they keep saving while the list is frozen.
        store.setFormat(MenuBarFormat::timeOnly24);
        EXPECT_EQ(defaults().object("quorvel.format"), PlistValue::string("timeOnly24")) << name;
    }
}

TEST_F(ZoneStoreRecovery, NewListKeepsAVerifiedCopyAndStartsEmpty) {
    const PlistValue damaged = PlistValue::data("not a list");
    defaults().set("quorvel.zones", damaged);
    ZoneStore& store = start();
    QSignalSpy recoverySpy(&store, &ZoneStore::needsStorageRecoveryChanged);
    QSignalSpy zonesSpy(&store, &ZoneStore::storedZonesChanged);
    store.startNewCityListKeepingRecoveryCopy();

    EXPECT_FALSE(store.needsStorageRecovery());
    EXPECT_TRUE(store.canAddCity());
    EXPECT_EQ(store.recoveryMessage(), std::nullopt);
    EXPECT_EQ(recoverySpy.count(), 1);
    // The frozen list reads as empty and the new list is empty too, so only
    // needsStorageRecoveryChanged fires.
    EXPECT_EQ(zonesSpy.count(), 0); // the list was empty before and after
    const QJsonObject written = domain();
    const QStringList keys = recoveryKeys(written);
    ASSERT_EQ(keys.size(), 1);
    const QString uuidText = keys.first().mid(QString("quorvel.zones.recovery.").size());
    // A UUID without braces is 36 characters, here written in upper case.
    EXPECT_EQ(uuidText.size(), 36);
    EXPECT_EQ(uuidText, uuidText.toUpper());
    EXPECT_EQ(defaults().object(keys.first()), damaged);
    EXPECT_EQ(written["quorvel.seeded"], QJsonValue(true));
    EXPECT_EQ(written["quorvel.zones"], QJsonArray());

    // After a restart the empty list reads back cleanly, so no recovery is needed.
    const ZoneStore& restarted = start();
    EXPECT_FALSE(restarted.needsStorageRecovery());
    EXPECT_TRUE(restarted.storedZones().isEmpty());
}

TEST_F(ZoneStoreRecovery, ValueReplacedBehindTheStoreIsNotOverwritten) {
    defaults().set("quorvel.zones", PlistValue::string("damaged"));
    ZoneStore& store = start();
    // A second handle on the same file plays another process that rewrites the list after the
    // store has read it.
    DefaultsFile otherProcess(domainPath());
    otherProcess.set("quorvel.zones", PlistValue::string("written elsewhere"));

    QSignalSpy messageSpy(&store, &ZoneStore::recoveryMessageChanged);
    store.startNewCityListKeepingRecoveryCopy();
    EXPECT_EQ(store.recoveryMessage(), kChangedMessage);
    EXPECT_EQ(messageSpy.count(), 1);
    EXPECT_TRUE(store.needsStorageRecovery());
    const QJsonObject written = domain();
    EXPECT_EQ(written["quorvel.zones"], QJsonValue("written elsewhere"));
    EXPECT_TRUE(recoveryKeys(written).isEmpty());
    EXPECT_FALSE(written.contains("quorvel.seeded"));

    // A second attempt sets the same message again, which does not count as a change.
    store.startNewCityListKeepingRecoveryCopy();
    EXPECT_EQ(messageSpy.count(), 1); // the same message again is no change
}

// Defaults whose recovery copies never stick, as on a full disk or a read-only domain.
class DefaultsLosingRecoveryCopies final : public Defaults {
public:
    // Keeps a reference to the real defaults, which must outlive this wrapper.
    explicit DefaultsLosingRecoveryCopies(Defaults& real) : m_real(real) {}
    std::optional<PlistValue> object(const QString& key) override { return m_real.object(key); }
    // Writes to recovery keys are dropped, so reading the copy back finds nothing; every other
    // call passes straight through.
    void set(const QString& key, const PlistValue& value) override {
        if (!key.startsWith("quorvel.zones.recovery."))
            m_real.set(key, value);
    }
    void remove(const QString& key) override { m_real.remove(key); }

private:
    Defaults& m_real;
};

TEST_F(ZoneStoreRecovery, CopyThatDoesNotStickKeepsTheDamagedList) {
    const PlistValue damaged = PlistValue::integer(7);
    defaults().set("quorvel.zones", damaged);
    DefaultsLosingRecoveryCopies losing(defaults());
    // Built directly over the wrapper rather than through start(), so the fixture's own handle
    // sees the same file.
    ZoneStore store(losing);
    store.startNewCityListKeepingRecoveryCopy();
    EXPECT_EQ(store.recoveryMessage(), kNotPreservedMessage);
    EXPECT_TRUE(store.needsStorageRecovery());
    // With no verified copy, neither the list nor the seeded flag is written.
    EXPECT_EQ(defaults().object("quorvel.zones"), damaged);
    EXPECT_FALSE(defaults().object("quorvel.seeded"));
}

TEST_F(ZoneStoreRecovery, NothingToRecoverInTheNormalState) {
    ZoneStore& store = start();
    const SavedZoneList zones = store.storedZones();
    QSignalSpy messageSpy(&store, &ZoneStore::recoveryMessageChanged);
    // A readable list leaves nothing to recover: the list stays, no message is set, and no copy is
    // written.
    store.startNewCityListKeepingRecoveryCopy();
    EXPECT_EQ(store.storedZones(), zones);
    EXPECT_EQ(messageSpy.count(), 0);
    EXPECT_TRUE(recoveryKeys(domain()).isEmpty());
}

} // namespace
