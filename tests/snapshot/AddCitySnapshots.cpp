#include "Model/CityEntry.h"
#include "Model/Clock.h"
#include "Model/CurrentCityLocation.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "ScriptedLocationSource.h"
#include "SnapshotRegistry.h"
#include "Views/AddCityView.h"
#include "Views/ZoneCollectionView.h"
#include "Views/ZoneListView.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

const QList<CityEntry> catalogue = {
    {"Tokyo", "Asia/Tokyo", "Japan", 35.68, 139.69},
    {"Toronto", "America/Toronto", "Canada", 43.65, -79.38},
    {"Stockholm", "Europe/Stockholm", "Sweden", 59.33, 18.07},
    {"Kyoto", "Asia/Tokyo", "Japan", 35.01, 135.77},
};

// A store of its own in a temporary domain file and a stopped clock; they live as long as the
// widget. The saved list holds three cities, none, or is unreadable, at 09:05 UTC; or, at
// 20:09:30 UTC in the seconds format, cities a day ahead, one with a nickname.
class StoreHost : public QWidget {
public:
    enum class Saved { threeCities, none, unreadable, aheadWithSeconds };

    explicit StoreHost(Saved saved) {
        m_defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        if (saved == Saved::unreadable)
            m_defaults.set(QStringLiteral("quorvel.zones"),
                           PlistValue::string(QStringLiteral("?")));
        m_store = std::make_unique<ZoneStore>(m_defaults);
        if (saved == Saved::threeCities) {
            m_store->addZone(QStringLiteral("Europe/London"), std::nullopt, true);
            m_store->addZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Home"), true);
            m_store->addZone(QStringLiteral("America/New_York"), std::nullopt, false);
        } else if (saved == Saved::aheadWithSeconds) {
            m_now = QDateTime(QDate(2025, 1, 13), QTime(20, 9, 30), QTimeZone::utc());
            m_clock.refresh();
            m_store->setFormat(MenuBarFormat::labelTime24Seconds);
            m_store->addZone(QStringLiteral("Australia/Brisbane"), std::nullopt, true);
            m_store->addZone(QStringLiteral("Pacific/Kiritimati"), QStringLiteral("Grandparents"),
                             false);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The views read the store until they go, so they go before it.
    ~StoreHost() override { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }
    ZoneStore& store() { return *m_store; }
    Clock& clock() { return m_clock; }
    void hold(QWidget* content, QSize size) {
        layout()->addWidget(content);
        resize(size);
    }

private:
    QTemporaryDir m_folder;
    DefaultsFile m_defaults{m_folder.filePath(QStringLiteral("dev.tessom.quorvel.plist"))};
    QDateTime m_now{QDate(2025, 1, 13), QTime(9, 5), QTimeZone::utc()};
    Clock m_clock{[this] { return m_now; }, [] { return *TimeZone::named(QStringLiteral("UTC")); },
                  nullptr};
    std::unique_ptr<ZoneStore> m_store;
};

// The list window on its city list page, or on its add-city page when `adding`.
std::function<QWidget*()> cityList(StoreHost::Saved saved, bool adding = false) {
    return [saved, adding] {
        auto* host = new StoreHost(saved);
        auto* list = new ZoneListView(host->store(), host->clock(), nullptr, {});
        list->setShowingAdd(adding);
        host->hold(list, ZoneListView::viewSize);
        return host;
    };
}

// The list window after Tab brought the keyboard to the city list: the current card, the first,
// carries the focus ring.
QWidget* cityListFromTheKeyboard() {
    QWidget* host = cityList(StoreHost::Saved::threeCities)();
    // Once the window is up, as the user would.
    QTimer::singleShot(0, host, [host] {
        QWidget& cities = host->findChild<ZoneCollectionView*>()->listWidget();
        host->setAttribute(Qt::WA_KeyboardFocusChange);
        cities.setFocus(Qt::TabFocusReason);
    });
    return host;
}

// The list window asking whether to remove its last city.
QWidget* cityListAskingToRemove() {
    auto* host = static_cast<StoreHost*>(cityList(StoreHost::Saved::threeCities)());
    host->findChild<ZoneCollectionView*>()->requestRemoval(host->store().storedZones().last().id);
    return host;
}

// The add-city view as the list window embeds it, over the test catalogue; `prepare` drives it
// and its position source into the state to show.
using Prepare = std::function<void(AddCityView&, ScriptedLocationSource*&)>;

std::function<QWidget*()> addCity(Prepare prepare) {
    return [prepare] {
        auto* host = new StoreHost(StoreHost::Saved::threeCities);
        auto source = std::make_shared<ScriptedLocationSource*>(nullptr);
        AddCitySources sources{
            &catalogue, &TimeZone::knownIdentifiers(),
            [source](QObject* owner) { return *source = new ScriptedLocationSource(owner); },
            [](std::chrono::milliseconds, std::function<void()>) {
                return std::shared_ptr<void>();
            }};
        auto* view = new AddCityView(
            host->store(), host->clock(), true, [] {}, nullptr, sources);
        host->hold(view, ZoneListView::viewSize);
        if (prepare)
            prepare(*view, *source);
        return host;
    };
}

void useLocation(AddCityView& view) {
    view.findChild<QAbstractButton*>(QStringLiteral("use-location"))->click();
}

const bool registered =
    registerSnapshot(QStringLiteral("city-list-three-cities"),
                     cityList(StoreHost::Saved::threeCities)) &&
    registerSnapshot(QStringLiteral("city-list-empty"), cityList(StoreHost::Saved::none)) &&
    registerSnapshot(QStringLiteral("city-list-recovery"),
                     cityList(StoreHost::Saved::unreadable)) &&
    registerSnapshot(QStringLiteral("city-list-keyboard-focus"), cityListFromTheKeyboard) &&
    registerSnapshot(QStringLiteral("city-list-removal-pending"), cityListAskingToRemove) &&
    registerSnapshot(QStringLiteral("city-list-seconds-a-day-ahead"),
                     cityList(StoreHost::Saved::aheadWithSeconds)) &&
    registerSnapshot(QStringLiteral("city-list-add-city"),
                     cityList(StoreHost::Saved::threeCities, true)) &&
    registerSnapshot(QStringLiteral("add-city-suggestions"), addCity({})) &&
    registerSnapshot(QStringLiteral("add-city-search"),
                     addCity([](AddCityView& view, ScriptedLocationSource*&) {
                         QTest::keyClicks(view.findChild<QWidget*>(QStringLiteral("city-search")),
                                          QStringLiteral("to"));
                     })) &&
    registerSnapshot(QStringLiteral("add-city-no-results"),
                     addCity([](AddCityView& view, ScriptedLocationSource*&) {
                         QTest::keyClicks(view.findChild<QWidget*>(QStringLiteral("city-search")),
                                          QStringLiteral("zzqx"));
                     })) &&
    registerSnapshot(QStringLiteral("add-city-located"),
                     addCity([](AddCityView& view, ScriptedLocationSource*& source) {
                         useLocation(view);
                         source->deliver(59.3, 18.1);
                     })) &&
    registerSnapshot(QStringLiteral("add-city-location-message"),
                     addCity([](AddCityView& view, ScriptedLocationSource*& source) {
                         useLocation(view);
                         source->refuse(LocationSource::Failure::refused);
                     }));

} // namespace
