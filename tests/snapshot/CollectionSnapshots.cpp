#include "Model/Clock.h"
#include "Model/SavedZone.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "SnapshotRegistry.h"
#include "Views/ZoneCollectionView.h"
#include "support/theme/AccessibilitySettings.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// The city collection over a store of its own in a temporary domain file, with the clock stopped
// at 20:09 UTC in Los Angeles' zone; the store and the folder live as long as the widget.
class CollectionSnapshot : public QWidget {
public:
    using Prepare = std::function<void(ZoneCollectionView&, const SavedZoneList&)>;

    CollectionSnapshot(const PlistValue& savedList, const Prepare& prepare, bool showsIdentifiers) {
        m_defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        m_defaults.set(QStringLiteral("quorvel.zones"), savedList);
        m_store = std::make_unique<ZoneStore>(m_defaults);
        m_view =
            new ZoneCollectionView(*m_store, m_clock, showsIdentifiers, this, &m_accessibility);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        resize(420, 360);
        if (prepare)
            prepare(*m_view, m_store->storedZones());
    }
    // The view saves a rename in progress when it goes, so it must go before the store.
    ~CollectionSnapshot() override { delete m_view; }

private:
    QTemporaryDir m_folder;
    DefaultsFile m_defaults{m_folder.filePath(QStringLiteral("dev.tessom.quorvel.plist"))};
    Clock m_clock{[] { return QDateTime(QDate(2024, 3, 10), QTime(20, 9), QTimeZone::utc()); },
                  [] { return *TimeZone::named(QStringLiteral("America/Los_Angeles")); }, nullptr};
    AccessibilitySettings m_accessibility;
    std::unique_ptr<ZoneStore> m_store;
    ZoneCollectionView* m_view;
};

// The local city, a nicknamed pinned one, and one whose zone the database does not know (the
// store refuses to add such a city, so the list is written as saved).
PlistValue threeCities() {
    const auto city = [](const char* identifier, std::optional<QString> nickname, bool pinned) {
        return SavedZone{.id = QUuid::createUuid(),
                         .identifier = QString::fromLatin1(identifier),
                         .customLabel = std::move(nickname),
                         .isPinned = pinned};
    };
    const SavedZoneList zones{city("America/Los_Angeles", std::nullopt, false),
                              city("Asia/Tokyo", QStringLiteral("Home"), true),
                              city("Mars/Olympus_Mons", std::nullopt, false)};
    return PlistValue::data(SavedZoneCoding::encode(zones));
}

// Names, subtitles and identifiers longer than a card: a long nickname, a city a day ahead and a
// long zone identifier.
PlistValue longTexts() {
    const auto city = [](const char* identifier, std::optional<QString> nickname) {
        return SavedZone{.id = QUuid::createUuid(),
                         .identifier = QString::fromLatin1(identifier),
                         .customLabel = std::move(nickname),
                         .isPinned = true};
    };
    const SavedZoneList zones{
        city("America/New_York", QStringLiteral("The Big Apple office of my colleagues")),
        city("Pacific/Auckland", QStringLiteral("Grandparents at the bottom of the world")),
        city("America/Argentina/ComodRivadavia", std::nullopt)};
    return PlistValue::data(SavedZoneCoding::encode(zones));
}

PlistValue noCities() {
    return PlistValue::data(SavedZoneCoding::encode({}));
}

PlistValue unreadableList() {
    return PlistValue::string(QStringLiteral("unreadable"));
}

// The saved list is made when the snapshot is, not while statics are still being initialised.
std::function<QWidget*()> collection(PlistValue (*savedList)(),
                                     CollectionSnapshot::Prepare prepare = {},
                                     bool showsIdentifiers = false) {
    return [=] { return new CollectionSnapshot(savedList(), prepare, showsIdentifiers); };
}

const bool registered =
    registerSnapshot(QStringLiteral("collection-three-cities"), collection(threeCities)) &&
    registerSnapshot(QStringLiteral("collection-renaming"),
                     collection(threeCities,
                                [](ZoneCollectionView& view, const SavedZoneList& zones) {
                                    view.beginRename(zones.at(1).id);
                                })) &&
    registerSnapshot(QStringLiteral("collection-removal-pending"),
                     collection(threeCities,
                                [](ZoneCollectionView& view, const SavedZoneList& zones) {
                                    view.requestRemoval(zones.at(2).id);
                                })) &&
    registerSnapshot(QStringLiteral("collection-long-texts"), collection(longTexts, {}, true)) &&
    registerSnapshot(QStringLiteral("collection-empty"), collection(noCities)) &&
    registerSnapshot(QStringLiteral("collection-recovery"), collection(unreadableList));

} // namespace
