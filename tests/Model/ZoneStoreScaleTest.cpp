/*
 * Checks ZoneStore with a large list, a repeated id and a huge nickname. startWith writes a list
 * and the seeded flag as the store saves them, then restarts the store over that domain. In the
 * large-list test, each step of moves, removals, an addition and a rename is followed by a check
 * that indexOf agrees with a linear scan of storedZones. The nickname tests check that SavedZone
 * keeps the full text for editing and saving. They also check that the shown texts are cut at
 * shownNicknameLimit plus one closing character, never inside a combined character or a surrogate
 * pair.
 */
#include "ZoneStoreFixture.h"

#include <functional>

namespace {

class ZoneStoreScale : public ZoneStoreFixture {
protected:
    // Writes the list into the domain as the store saves it, then starts the store over it.
    ZoneStore& startWith(const SavedZoneList& zones) {
        // The seeded flag stops the start from adding the system zone to the list under test.
        defaults().set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        defaults().set(QStringLiteral("quorvel.zones"),
                       PlistValue::data(SavedZoneCoding::encode(zones)));
        return start();
    }

    // All cities share one zone and are told apart by nickname, each with a fresh id.
    static SavedZoneList cities(int count) {
        SavedZoneList zones;
        for (int index = 0; index < count; ++index)
            zones.append({.id = QUuid::createUuid(),
                          .identifier = QStringLiteral("Asia/Tokyo"),
                          .customLabel = QStringLiteral("City %1").arg(index)});
        return zones;
    }

    // Every listed id leads to the first city that carries it; `gone` leads nowhere.
    static void expectLookUpsMatchTheList(const ZoneStore& store, const QList<QUuid>& gone,
                                          const char* step) {
        // The expected index is the first position holding the id, found by linear search, so a
        // repeated id must map to its first city.
        const SavedZoneList& zones = store.storedZones();
        for (qsizetype index = 0; index < zones.size(); ++index) {
            const qsizetype first =
                std::find_if(zones.begin(), zones.end(),
                             [&](const SavedZone& zone) { return zone.id == zones.at(index).id; }) -
                zones.begin();
            ASSERT_EQ(store.indexOf(zones.at(index).id), first) << step << " at " << index;
        }
        // Removed ids, and one that was never listed, must give -1.
        for (const QUuid& id : gone)
            EXPECT_EQ(store.indexOf(id), -1) << step;
    }
};

TEST_F(ZoneStoreScale, LookUpsByIdFollowEveryChangeOfALargeList) {
    ZoneStore& store = startWith(cities(2'000));
    QList<QUuid> gone{QUuid::createUuid()};
    // Reads ids from the current list, so each step addresses cities by position after all earlier
    // steps.
    const auto idAt = [&store](qsizetype index) { return store.storedZones().at(index).id; };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"start", [] {}},
        {"block moved in front of a middle city",
         [&] {
             // Moves the last, the fourth and the 701st city as a block in front of the city at
             // position 1000, taking cities from both sides of the target.
             store.moveZones({idAt(1'999), idAt(3), idAt(700)}, idAt(1'000));
         }},
        {"block moved to the end",
         [&] {
             store.moveZones({idAt(0), idAt(10)}, std::nullopt);
         }},
        {"moved by offsets",
         [&] {
             // Moves the cities at offsets 5 and 1500 to offset 2.
             store.move({5, 1'500}, 2);
         }},
        {"removed from the middle",
         [&] {
             // The id is recorded before the removal shifts the later cities down.
             gone.append(idAt(999));
             store.removeZone(idAt(999));
         }},
        {"removed the first",
         [&] {
             gone.append(idAt(0));
             store.removeZone(idAt(0));
         }},
        {"added at the end", [&] { store.addZone("Europe/Paris", QStringLiteral("New"), true); }},
        {"renamed and pinned by id",
         [&] {
             const QUuid id = idAt(1'234);
             store.rename(id, QStringLiteral("Renamed"));
             store.setPinned(id, true);
             // Renaming and pinning by id leave the city at its position, which is read back by
             // index.
             ASSERT_EQ(store.storedZones().at(1'234).customLabel, QStringLiteral("Renamed"));
             ASSERT_TRUE(store.storedZones().at(1'234).isPinned);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        expectLookUpsMatchTheList(store, gone, step.what);
    }
    // A restart reads the same list and finds the same positions.
    const SavedZoneList before = store.storedZones();
    // Restarting rebuilds the store from the saved list, so the lookups must still match.
    ZoneStore& restarted = start();
    EXPECT_EQ(restarted.storedZones(), before);
    expectLookUpsMatchTheList(restarted, gone, "restart");
}

// A list edited by hand may repeat an id: operations by id then change the first such city, and
// a removal removes every one.
TEST_F(ZoneStoreScale, ARepeatedIdAddressesItsFirstCity) {
    SavedZoneList zones = cities(4);
    // Copies the second city's id onto the fourth, as a hand-edited file could.
    zones[3].id = zones[1].id;
    ZoneStore& store = startWith(zones);
    const QUuid repeated = zones[1].id;
    EXPECT_EQ(store.indexOf(repeated), 1);
    // togglePin pins only the first match, index 1, while removeZone drops both, leaving 2 of 4
    // cities. The former third city then sits at index 1.
    store.togglePin(repeated);
    EXPECT_TRUE(store.storedZones().at(1).isPinned);
    EXPECT_FALSE(store.storedZones().at(3).isPinned);
    store.removeZone(repeated);
    EXPECT_EQ(store.storedZones().size(), 2);
    EXPECT_EQ(store.indexOf(repeated), -1);
    EXPECT_EQ(store.indexOf(zones[2].id), 1);
}

// A nickname far beyond the app's own limits (written into the file by other means) is kept
// whole in the list and the file, while the texts shown for it stop at a bound.
TEST_F(ZoneStoreScale, AHugeNicknameIsKeptWholeAndShownShort) {
    // One million characters ending in a space, so the trimmed text differs from the stored one.
    const QString huge = QStringLiteral("Huge ").repeated(200'000);
    SavedZoneList zones = cities(1);
    zones[0].customLabel = huge;
    ZoneStore& store = startWith(zones);
    const SavedZone& city = store.storedZones().at(0);
    EXPECT_EQ(city.customLabel, huge);
    // The edit text is trimmed but never shortened.
    EXPECT_EQ(city.editableName(), huge.trimmed());
    for (const QString& shown : {city.displayName(), city.displayLabel()}) {
        // The shown text is exactly the limit's worth of the nickname plus one closing character.
        EXPECT_EQ(shown.size(), SavedZone::shownNicknameLimit + 1);
        EXPECT_TRUE(huge.startsWith(shown.chopped(1)));
        EXPECT_EQ(shown.back(), QChar(0x2026));
    }
    // Pinning forces a save, and the restart shows the whole nickname was written back.
    store.togglePin(city.id);
    EXPECT_EQ(start().storedZones().at(0).customLabel, huge);
}

TEST(SavedZoneShownNickname, CutsBetweenCharactersNeverInsideOne) {
    const qsizetype limit = SavedZone::shownNicknameLimit;
    const QString accent = QStringLiteral("e\u0301");
    const QString emoji = QStringLiteral("\U0001F30D");
    struct Case {
        const char* what;
        QString nickname;
        QString shown;
    };
    // A character that straddles the limit is left out whole. An accent at position limit, or an
    // emoji's two UTF-16 units at limit-1 and limit, leave limit-1 characters. An emoji ending
    // exactly at the limit is kept.
    const Case cases[] = {
        {"at the limit, whole", QString(limit, u'a'), QString(limit, u'a')},
        {"one past, cut", QString(limit + 1, u'a'), QString(limit, u'a') + QChar(0x2026)},
        {"accent straddling the limit", QString(limit - 1, u'a') + accent + QStringLiteral("bbb"),
         QString(limit - 1, u'a') + QChar(0x2026)},
        {"surrogate pair straddling the limit",
         QString(limit - 1, u'a') + emoji + QStringLiteral("bbb"),
         QString(limit - 1, u'a') + QChar(0x2026)},
        {"surrogate pair ending at the limit",
         QString(limit - 2, u'a') + emoji + QStringLiteral("bbb"),
         QString(limit - 2, u'a') + emoji + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        const SavedZone zone{.id = QUuid::createUuid(),
                             .identifier = QStringLiteral("Asia/Tokyo"),
                             .customLabel = c.nickname};
        EXPECT_EQ(zone.displayName(), c.shown) << c.what;
        EXPECT_EQ(zone.displayLabel(), c.shown) << c.what;
        // The full nickname stays available for editing, whatever its length.
        EXPECT_EQ(zone.editableName(), c.nickname) << c.what;
    }
}

} // namespace
