/*
 * Checks ZoneStore's start-up, settings and list editing against a real defaults file, read back
 * through a separate reader to see what was stored. A first start seeds one unpinned city for the
 * system zone and writes default settings, except the format and the appearance. Later starts read
 * stored values. Invalid values fall back to defaults, and only some keys have the repaired value
 * written back. Setters write on every call but signal only on change. List operations write only
 * when they can act, and the fixture's writes helper tells the two apart by removing the key
 * first.
 */
#include "Platform/TimeZone.h"
#include "ZoneStoreFixture.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

using ZoneStoreStart = ZoneStoreFixture;
using ZoneStoreSettings = ZoneStoreFixture;
using ZoneStoreList = ZoneStoreFixture;

TEST_F(ZoneStoreStart, FirstStartSeedsOneUnpinnedCityForTheSystemZone) {
    const ZoneStore& store = start();
    ASSERT_EQ(store.storedZones().size(), 1);
    const SavedZone& seeded = store.storedZones().first();
    EXPECT_EQ(seeded.identifier, TimeZone::current().identifier());
    EXPECT_FALSE(seeded.isPinned);
    EXPECT_EQ(seeded.customLabel, std::nullopt);
    // One seeded city still leaves room to add more.
    EXPECT_TRUE(store.canAddCity());

    const QJsonObject written = domain();
    const QJsonArray zones = written["quorvel.zones"].toArray();
    ASSERT_EQ(zones.size(), 1);
    const QJsonObject city = zones[0].toObject();
    // Ids are stored as upper-case UUID text without braces.
    EXPECT_EQ(city["id"].toString(), seeded.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(city["identifier"].toString(), seeded.identifier);
    EXPECT_EQ(city["isPinned"], QJsonValue(false));
    // A missing nickname is left out of the stored entry rather than stored empty.
    EXPECT_FALSE(city.contains("customLabel"));
    EXPECT_EQ(written["quorvel.seeded"], QJsonValue(true));
    EXPECT_EQ(written["quorvel.separator"], QJsonValue("vertical"));
    EXPECT_EQ(written["quorvel.customSeparator"], QJsonValue(""));
    EXPECT_EQ(written["quorvel.showsLocalMenuBarIndicator"], QJsonValue(true));
    EXPECT_EQ(written["quorvel.agentAccess"], QJsonValue(true));
    // Format and appearance stay unwritten until set, while the other settings are written at
    // once.
    EXPECT_FALSE(written.contains("quorvel.format"));
    EXPECT_FALSE(written.contains("quorvel.appearance"));
}

TEST_F(ZoneStoreStart, SecondStartAfterRemovingEveryCityStaysEmpty) {
    ZoneStore& first = start();
    // The seeded flag from the first start keeps the second from reseeding the now empty list.
    first.removeZone(first.storedZones().first().id);
    EXPECT_TRUE(start().storedZones().isEmpty());
    EXPECT_EQ(domain()["quorvel.zones"].toArray().size(), 0);
}

TEST_F(ZoneStoreStart, ReadsStoredSettingsAndRepairsWrongOnes) {
    defaults().set("quorvel.format", PlistValue::string("labelTime12"));
    defaults().set("quorvel.appearance", PlistValue::string("Dark"));
    defaults().set("quorvel.separator", PlistValue::string("dot"));
    // The newline and the trailing zero-width joiner are stripped from the custom separator,
    // leaving "ab", which is written back. An integer is not a boolean, so agent access falls back
    // to enabled and true is written back.
    defaults().set("quorvel.customSeparator", PlistValue::string("a\nb\u200D"));
    defaults().set("quorvel.showsLocalMenuBarIndicator", PlistValue::boolean(false));
    defaults().set("quorvel.agentAccess", PlistValue::integer(0));
    const ZoneStore& store = start();
    EXPECT_EQ(store.format(), MenuBarFormat::labelTime12);
    EXPECT_EQ(store.appearance(), AppAppearance::dark);
    EXPECT_EQ(store.separator(), MenuBarSeparator::dot);
    EXPECT_EQ(store.customSeparator(), "ab");
    EXPECT_FALSE(store.showsLocalMenuBarIndicator());
    EXPECT_TRUE(store.agentAccessEnabled());
    const QJsonObject written = domain();
    EXPECT_EQ(written["quorvel.customSeparator"], QJsonValue("ab"));
    EXPECT_EQ(written["quorvel.agentAccess"], QJsonValue(true));
}

TEST_F(ZoneStoreStart, UnknownRawValuesFallBackToDefaults) {
    // Raw values match case-sensitively: "LabelTime12", "dark" and "Vertical" are unknown. A
    // string where a boolean belongs is ignored too.
    defaults().set("quorvel.format", PlistValue::string("LabelTime12"));
    defaults().set("quorvel.appearance", PlistValue::string("dark"));
    defaults().set("quorvel.separator", PlistValue::string("Vertical"));
    defaults().set("quorvel.showsLocalMenuBarIndicator", PlistValue::string("no"));
    const ZoneStore& store = start();
    EXPECT_EQ(store.format(), MenuBarFormat::labelTime24);
    EXPECT_EQ(store.appearance(), AppAppearance::system);
    EXPECT_EQ(store.separator(), MenuBarSeparator::vertical);
    EXPECT_TRUE(store.showsLocalMenuBarIndicator());
    // The format and the appearance are not written at start; the others are repaired.
    const QJsonObject written = domain();
    EXPECT_EQ(written["quorvel.format"], QJsonValue("LabelTime12"));
    EXPECT_EQ(written["quorvel.appearance"], QJsonValue("dark"));
    EXPECT_EQ(written["quorvel.separator"], QJsonValue("vertical"));
    EXPECT_EQ(written["quorvel.showsLocalMenuBarIndicator"], QJsonValue(true));
}

TEST_F(ZoneStoreSettings, WrittenOnEveryAssignmentSignalledOnlyOnChange) {
    ZoneStore& store = start();
    struct Setting {
        const char* key;
        std::function<void()> assignCurrent;
        std::function<void()> assignNew;
        void (ZoneStore::*changed)();
        QJsonValue stored;
    };
    // Each setting is first assigned its current value, which must write the key but emit nothing.
    // It is then assigned a new value, which writes and emits once. The spy is created per setting
    // so counts do not carry over. Appearance is stored capitalised ("Light").
    const Setting settings[] = {
        {"quorvel.format", [&] { store.setFormat(store.format()); },
         [&] { store.setFormat(MenuBarFormat::labelTime24Seconds); }, &ZoneStore::formatChanged,
         "labelTime24Seconds"},
        {"quorvel.separator", [&] { store.setSeparator(store.separator()); },
         [&] { store.setSeparator(MenuBarSeparator::custom); }, &ZoneStore::separatorChanged,
         "custom"},
        {"quorvel.customSeparator", [&] { store.setCustomSeparator(store.customSeparator()); },
         [&] { store.setCustomSeparator("x\ty"); }, &ZoneStore::customSeparatorChanged, "x\ty"},
        {"quorvel.showsLocalMenuBarIndicator", [&] { store.setShowsLocalMenuBarIndicator(true); },
         [&] { store.setShowsLocalMenuBarIndicator(false); },
         &ZoneStore::showsLocalMenuBarIndicatorChanged, false},
        {"quorvel.agentAccess", [&] { store.setAgentAccessEnabled(true); },
         [&] { store.setAgentAccessEnabled(false); }, &ZoneStore::agentAccessEnabledChanged, false},
        {"quorvel.appearance", [&] { store.setAppearance(store.appearance()); },
         [&] { store.setAppearance(AppAppearance::light); }, &ZoneStore::appearanceChanged,
         "Light"},
    };
    for (const Setting& setting : settings) {
        QSignalSpy spy(&store, setting.changed);
        EXPECT_TRUE(writes(setting.key, setting.assignCurrent)) << setting.key;
        EXPECT_EQ(spy.count(), 0) << setting.key;
        EXPECT_TRUE(writes(setting.key, setting.assignNew)) << setting.key;
        EXPECT_EQ(spy.count(), 1) << setting.key;
        EXPECT_EQ(domain()[setting.key], setting.stored) << setting.key;
    }
}

TEST_F(ZoneStoreList, AddZoneRefusesUnknownZonesAndExactDuplicates) {
    ZoneStore& store = start();
    // Removing the seeded city lets the list indexes below start at zero.
    store.removeZone(store.storedZones().first().id);
    struct Add {
        QString identifier;
        std::optional<QString> nickname;
        bool added;
    };
    // Only the same identifier with the same nickname is a duplicate, so a second plain Tokyo and
    // a second empty nickname are refused. "Home", "home" and " Home " all differ, and an empty
    // nickname differs from none. Mars/Base is refused as no known zone, while the old name
    // Asia/Calcutta is accepted.
    const Add adds[] = {
        {"Mars/Base", std::nullopt, false},    {"Asia/Tokyo", std::nullopt, true},
        {"Asia/Tokyo", std::nullopt, false},   {"Asia/Tokyo", QString("Home"), true},
        {"Asia/Tokyo", QString("home"), true}, {"Asia/Tokyo", QString(""), true},
        {"Asia/Tokyo", QString(""), false},    {"Asia/Tokyo", QString(" Home "), true},
        {"Asia/Calcutta", std::nullopt, true},
    };
    for (const Add& add : adds) {
        const qsizetype before = store.storedZones().size();
        const bool written =
            writes("quorvel.zones", [&] { store.addZone(add.identifier, add.nickname, true); });
        // A refused add changes neither the list nor the stored key.
        EXPECT_EQ(store.storedZones().size() - before, add.added ? 1 : 0)
            << add.identifier.toStdString() << " " << add.nickname.value_or("<none>").toStdString();
        EXPECT_EQ(written, add.added);
    }
    // Index 4 is " Home ", kept untrimmed in storage. Index 3 has an empty nickname and so shows
    // the city name.
    const SavedZone& spaced = store.storedZones().at(4);
    EXPECT_EQ(spaced.customLabel, QString(" Home "));
    EXPECT_TRUE(spaced.isPinned);
    EXPECT_EQ(store.storedZones().at(3).displayName(), "Tokyo");
    // Decoding the stored data gives back exactly the list held in memory.
    EXPECT_EQ(SavedZoneCoding::decode(*defaults().object("quorvel.zones")), store.storedZones());
}

TEST_F(ZoneStoreList, RenameTrimsOrClears) {
    ZoneStore& store = start();
    const QUuid id = store.storedZones().first().id;
    // Names are trimmed, and whitespace-only or absent names clear the nickname. Every call
    // writes, even when the value does not change.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QString("  Home \n"), QString("Home")},
        {QString(" \n\t "), std::nullopt},
        {QString("Work"), QString("Work")},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [given, stored] : cases) {
        EXPECT_TRUE(writes("quorvel.zones", [&] { store.rename(id, given); }));
        EXPECT_EQ(store.storedZones().first().customLabel, stored);
    }
    QSignalSpy spy(&store, &ZoneStore::storedZonesChanged);
    // An unknown id neither writes nor signals.
    EXPECT_FALSE(writes("quorvel.zones", [&] { store.rename(QUuid::createUuid(), "X"); }));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ZoneStoreList, PinningAndRemoval) {
    ZoneStore& store = start();
    const QUuid id = store.storedZones().first().id;
    store.togglePin(id);
    EXPECT_EQ(store.pinnedZones().size(), 1);
    store.setPinned(id, false);
    EXPECT_TRUE(store.pinnedZones().isEmpty());
    // Assigning the same flag still writes; an unknown id neither changes nor writes.
    EXPECT_TRUE(writes("quorvel.zones", [&] { store.setPinned(id, false); }));
    EXPECT_FALSE(writes("quorvel.zones", [&] { store.setPinned(QUuid::createUuid(), true); }));
    EXPECT_FALSE(writes("quorvel.zones", [&] { store.togglePin(QUuid::createUuid()); }));
    // Removing an unknown city rewrites the unchanged list.
    QSignalSpy spy(&store, &ZoneStore::storedZonesChanged);
    EXPECT_TRUE(writes("quorvel.zones", [&] { store.removeZone(QUuid::createUuid()); }));
    EXPECT_EQ(spy.count(), 0);
    // Only an actual removal changes the list and signals.
    store.removeZone(id);
    EXPECT_TRUE(store.storedZones().isEmpty());
    EXPECT_EQ(spy.count(), 1);
}

// A store holding the cities A, B and C (Asia/Tokyo nicknamed so).
class ZoneStoreMoves : public ZoneStoreFixture {
protected:
    // Starts over an empty list, since seeded is set and no list is stored, then adds A, B and C
    // unpinned. Their ids are recorded by first letter, replacing those of any earlier call.
    ZoneStore& storeABC() {
        defaults().remove("quorvel.zones");
        defaults().set("quorvel.seeded", PlistValue::boolean(true));
        ZoneStore& store = start();
        for (const char* name : {"A", "B", "C"})
            store.addZone("Asia/Tokyo", QString(name), false);
        for (const SavedZone& zone : store.storedZones())
            ids[zone.customLabel->at(0).toLatin1()] = zone.id;
        return store;
    }
    // Concatenates the nicknames, so the list order reads as a word such as "ABC".
    static QString order(const ZoneStore& store) {
        QString names;
        for (const SavedZone& zone : store.storedZones())
            names += *zone.customLabel;
        return names;
    }
    std::map<char, QUuid> ids;
};

TEST_F(ZoneStoreMoves, MoveZonesKeepsListOrderOfTheMovedBlock) {
    struct Case {
        QString moved;
        std::optional<char> before;
        QString expected;
        bool written;
    };
    // Moved cities keep their list order, not the given order, so "CA" before B gives ACB; no
    // target means the end. Nothing is written for an unknown id, an empty block, an unknown
    // target, or a move that leaves the order as it was. That covers C to the end, A before B, and
    // AB before B.
    const Case cases[] = {
        {"B", 'A', "BAC", true},           {"AC", std::nullopt, "BAC", true},
        {"CA", 'B', "ACB", true},          {"AB", 'B', "ABC", false},
        {"A", 'Z', "ABC", false},          {"", 'A', "ABC", false},
        {"Z", std::nullopt, "ABC", false}, {"C", std::nullopt, "ABC", false},
        {"A", 'B', "ABC", false},
    };
    for (const Case& c : cases) {
        ZoneStore& store = storeABC();
        QList<QUuid> moved;
        for (const QChar name : c.moved)
            moved << (ids.count(name.toLatin1()) ? ids[name.toLatin1()] : QUuid::createUuid());
        std::optional<QUuid> before;
        if (c.before)
            before = ids.count(*c.before) ? ids[*c.before] : QUuid::createUuid();
        const bool written = writes("quorvel.zones", [&] { store.moveZones(moved, before); });
        EXPECT_EQ(order(store), c.expected) << c.moved.toStdString();
        EXPECT_EQ(written, c.written) << c.moved.toStdString();
    }
}

TEST_F(ZoneStoreMoves, MoveByOffsets) {
    struct Case {
        QList<int> offsets;
        int to;
        QString expected;
        bool written;
    };
    // The destination indexes the list before removal: A to 2 lands in front of C (BAC), and A to
    // 3 goes last. Unlike moveZones, an in-range move that changes nothing still writes, as with B
    // to 1 or 2. An offset or destination out of range, such as 3, 4 or -1, writes nothing.
    const Case cases[] = {
        {{0}, 2, "BAC", true},  {{2}, 0, "CAB", true},    {{0}, 3, "BCA", true},
        {{1}, 1, "ABC", true},  {{0, 2}, 1, "ACB", true}, {{1}, 2, "ABC", true},
        {{3}, 0, "ABC", false}, {{0}, 4, "ABC", false},   {{-1}, 0, "ABC", false},
    };
    for (const Case& c : cases) {
        ZoneStore& store = storeABC();
        const bool written = writes("quorvel.zones", [&] { store.move(c.offsets, c.to); });
        EXPECT_EQ(order(store), c.expected) << c.to;
        EXPECT_EQ(written, c.written) << c.to;
    }
}

TEST_F(ZoneStoreMoves, ListSurvivesARestart) {
    ZoneStore& store = storeABC();
    // C before A gives CAB, and the restart must read back the same order together with B's pin.
    store.moveZones({ids['C']}, ids['A']);
    store.togglePin(ids['B']);
    const SavedZoneList before = store.storedZones();
    EXPECT_EQ(order(store), "CAB");
    EXPECT_EQ(start().storedZones(), before);
}

} // namespace
