/*
 * Tests AddCityView, the picker that adds a city or zone to the store: suggestions, search, adding
 * by mouse or key, closing, current-location lookup and a damaged store. The ViewsFixture base
 * supplies the store and clock. open() injects the test catalogue and zone list, a factory that
 * keeps each ScriptedLocationSource it makes so a test can deliver or refuse fixes, and a timer
 * hook that never runs its callback. Helpers read the shown rows from the "city-results" layout
 * and the labels by object name.
 */
#include "Views/AddCityView.h"

#include "Model/CityEntry.h"
#include "Model/CurrentCityLocation.h"
#include "ScriptedLocationSource.h"
#include "Views/CityResultRow.h"
#include "ViewsFixture.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Atlantis's zone "Mars/Base" is not in the zone list. Its row shows no time, and choosing it
// closes the view without saving anything.
const QList<CityEntry> catalogue = {
    {"Tokyo", "Asia/Tokyo", "Japan", 35.68, 139.69},
    {"Kyoto", "Asia/Tokyo", "Japan", 35.01, 135.77},
    {"Stockholm", "Europe/Stockholm", "Sweden", 59.33, 18.07},
    {"Atlantis", "Mars/Base", "Nowhere", -10.0, -30.0},
};
// Zone identifiers are searched too: "new_york" finds America/New_York, shown as New York.
const QStringList zones = {"America/New_York", "Asia/Tokyo", "Europe/Stockholm", "UTC"};
// The suggestions in the order shown when the search is empty. Three of them are in neither list
// above.
const QString suggestionTitles = "Tokyo, Los Angeles, New York, London, Stockholm, UTC";

// An add-city view over the test catalogue, counting its closes, with a location lookup whose
// position source the test drives.
class AddCityViewTest : public ViewsFixture {
protected:
    // Embedded views get an onClose that counts into closes. A non-embedded sheet gets an empty
    // one and must close its own window. Each call replaces view, destroying the previous one.
    AddCityView& open(bool embedded = true) {
        AddCitySources sources{
            &catalogue, &zones,
            [this](QObject* owner) { return source = new ScriptedLocationSource(owner); },
            [](std::chrono::milliseconds, std::function<void()>) {
                return std::shared_ptr<void>();
            }};
        std::function<void()> onClose;
        if (embedded)
            onClose = [this] { ++closes; };
        // Each call replaces view, which destroys the previous one.
        view = std::make_unique<AddCityView>(store(), clock(), embedded, onClose, nullptr, sources);
        view->show();
        return *view;
    }

    // The rows in the order shown.
    QList<CityResultRow*> rows() const {
        // Skips layout items that are not CityResultRow widgets, so only result rows are returned,
        // in layout order.
        QList<CityResultRow*> shown;
        const QLayout* list = child(*view, "city-results")->layout();
        for (int i = 0; i < list->count(); ++i)
            if (auto* row = qobject_cast<CityResultRow*>(list->itemAt(i)->widget()))
                shown.append(row);
        return shown;
    }
    QString titles() const {
        QStringList titles;
        for (const CityResultRow* row : rows())
            titles << row->result().title;
        return titles.join(", ");
    }
    // ADD_FAILURE records the miss without stopping, so callers that dereference the row ASSERT_NE
    // first.
    CityResultRow* row(const QString& title) const {
        for (CityResultRow* row : rows())
            if (row->result().title == title)
                return row;
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }
    // Key clicks append to whatever text is already in the field, so callers clear it when they
    // need a fresh query.
    void type(const QString& text) { QTest::keyClicks(child(*view, "city-search"), text); }
    QString caption() const { return child<QLabel>(*view, "add-city-caption")->text(); }
    QString status() const { return child<QLabel>(*view, "location-status")->text(); }

    std::unique_ptr<AddCityView> view;
    ScriptedLocationSource* source = nullptr;
    int closes = 0;
};

TEST_F(AddCityViewTest, OffersTheSuggestionsAndMarksTheOnesAlreadySaved) {
    startStore({"UTC"});
    // Stockholm is saved under a nickname, so its plain suggestion must stay addable.
    store().addZone("Europe/Stockholm", QStringLiteral("Home"), false);
    open();

    EXPECT_EQ(titles(), suggestionTitles);
    EXPECT_EQ(caption(), "A FEW PLACES TO START");
    const CityResultRow* utc = row("UTC");
    EXPECT_TRUE(utc->isAlreadyAdded());
    EXPECT_FALSE(utc->isEnabled());
    EXPECT_EQ(utc->accessibleName(), "UTC, already added");
    const CityResultRow* stockholm = row("Stockholm");
    EXPECT_FALSE(stockholm->isAlreadyAdded()) << "a nicknamed city does not block the plain one";
    EXPECT_TRUE(stockholm->isEnabled());
    EXPECT_EQ(stockholm->accessibleName(), "Add Stockholm");
    // Both times are consistent with a fixture clock of 09:05 UTC: Tokyo is nine hours ahead and
    // Stockholm one.
    EXPECT_EQ(row("Tokyo")->time(), std::optional<QString>("18:05"));
    EXPECT_EQ(stockholm->time(), std::optional<QString>("10:05"));

    // The row updates from the store while the view stays open.
    store().addZone("Asia/Tokyo", std::nullopt, false);
    EXPECT_TRUE(row("Tokyo")->isAlreadyAdded()) << "follows the store";
}

TEST_F(AddCityViewTest, SearchesTheCatalogueAndTheZones) {
    startStore({});
    open();
    const struct {
        const char* query;
        QString titles;
        QString caption;
    } cases[] = {
        {"   ", suggestionTitles, "SEARCH RESULTS"},
        {"TOKYO", "Tokyo", "SEARCH RESULTS"},
        {"japan", "Tokyo", "SEARCH RESULTS"},
        {"to", "Tokyo, Kyoto, Stockholm", "SEARCH RESULTS"},
        {"new_york", "New York", "SEARCH RESULTS"},
    };
    for (const auto& c : cases) {
        // Clears first, since type() appends to the previous query.
        child<QLineEdit>(*view, "city-search")->clear();
        type(c.query);
        EXPECT_EQ(titles(), c.titles) << c.query;
        EXPECT_EQ(caption(), c.caption) << c.query;
        EXPECT_FALSE(child(*view, "city-search-empty")->isVisible()) << c.query;
    }

    child<QLineEdit>(*view, "city-search")->clear();
    // A query matching nothing leaves no rows and shows the empty state quoting the query.
    type("zzz");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(child(*view, "city-search-empty")->isVisible());
    const QList<QLabel*> texts = child(*view, "city-search-empty")->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("No Results for “zzz”");
    }));
}

TEST_F(AddCityViewTest, ChoosingARowAddsItAtTheEndAndCloses) {
    const struct {
        const char* query;
        QString title;
        QString identifier;
        std::optional<QString> nickname;
        bool adds;
    } cases[] = {
        {"tokyo", "Tokyo", "Asia/Tokyo", std::nullopt, true},
        {"kyoto", "Kyoto", "Asia/Tokyo", QString("Kyoto"), true},
        {"", "New York", "America/New_York", std::nullopt, true},
        {"atlantis", "Atlantis", "Mars/Base", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Each case starts over with a fresh store holding only UTC and a new view, so the count
        // of stored zones is 2 after a successful add.
        view.reset();
        startStore({"UTC"});
        closes = 0;
        open();
        type(c.query);
        CityResultRow* chosen = row(c.title);
        ASSERT_NE(chosen, nullptr) << c.query;
        EXPECT_TRUE(chosen->isEnabled()) << c.query;
        EXPECT_EQ(chosen->time().has_value(), c.adds) << "no time for an unknown zone";
        QTest::mouseClick(chosen, Qt::LeftButton);

        EXPECT_EQ(closes, 1) << c.query;
        ASSERT_EQ(store().storedZones().size(), c.adds ? 2 : 1) << c.query;
        if (c.adds) {
            const SavedZone& added = store().storedZones().last();
            EXPECT_EQ(added.identifier, c.identifier) << c.query;
            EXPECT_EQ(added.customLabel, c.nickname) << c.query;
            EXPECT_FALSE(added.isPinned) << c.query;
        }
    }
}

TEST_F(AddCityViewTest, SpaceReturnAndEnterOnAFocusedRowAddIt) {
    // Space, Return and Enter on a row with focus each add it and close, just like a click.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        view.reset();
        startStore({"UTC"});
        closes = 0;
        open();
        CityResultRow* tokyo = row("Tokyo");
        ASSERT_NE(tokyo, nullptr);
        tokyo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tokyo, key);
        EXPECT_EQ(closes, 1);
        ASSERT_EQ(store().storedZones().size(), 2);
        EXPECT_EQ(store().storedZones().last().identifier, QStringLiteral("Asia/Tokyo"));
    }
}

TEST_F(AddCityViewTest, BackEscapeAndDoneCloseWithoutAdding) {
    startStore({});
    const struct {
        const char* name;
        std::function<void(AddCityView&)> act;
    } cases[] = {
        {"Back",
         [](AddCityView& v) {
             QTest::mouseClick(child<QAbstractButton>(v, "add-city-close"), Qt::LeftButton);
         }},
        {"Escape in the search",
         [](AddCityView& v) { QTest::keyClick(child(v, "city-search"), Qt::Key_Escape); }},
        {"Escape on a row",
         [](AddCityView& v) { QTest::keyClick(v.findChild<CityResultRow*>(), Qt::Key_Escape); }},
    };
    // Each way of closing calls onClose once and leaves the typed query in place, and none of them
    // stores anything.
    for (const auto& c : cases) {
        closes = 0;
        open();
        type("tok");
        c.act(*view);
        EXPECT_EQ(closes, 1) << c.name;
        EXPECT_EQ(view->query(), "tok") << c.name << ": Escape does not clear the search first";
    }
    EXPECT_TRUE(store().storedZones().isEmpty());

    // A non-embedded view labels its close button "Done" and hides itself on click; closes is not
    // counted, since it has no onClose.
    AddCityView& sheet = open(false);
    EXPECT_EQ(child<QAbstractButton>(sheet, "add-city-close")->text(), "Done");
    QTest::mouseClick(child<QAbstractButton>(sheet, "add-city-close"), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible()) << "the sheet closes its own window";
}

TEST_F(AddCityViewTest, ALocatedCityHeadsTheSuggestions) {
    startStore({});
    open();
    type("tok");
    QTest::mouseClick(child<QAbstractButton>(*view, "use-location"), Qt::LeftButton);
    // Pressing the button made the view ask the injected factory for a source, which is now stored
    // in source.
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(child(*view, "use-location")->isEnabled());
    EXPECT_TRUE(child(*view, "location-progress")->isVisible());
    EXPECT_TRUE(child(*view, "cancel-location")->isVisible());

    // The fix 59.3, 18.1 lies next to Stockholm's 59.33, 18.07, so Stockholm heads the suggestions
    // with a "Near you" subtitle and does not appear a second time.
    source->deliver(59.3, 18.1);
    EXPECT_EQ(view->query(), "") << "the search is cleared for the found city";
    EXPECT_EQ(child<QLineEdit>(*view, "city-search")->text(), "");
    EXPECT_EQ(titles(), "Stockholm, Tokyo, Los Angeles, New York, London, UTC");
    EXPECT_EQ(rows().first()->result().subtitle, QString::fromUtf8("Near you · Europe/Stockholm"));
    EXPECT_TRUE(child(*view, "use-location")->isEnabled());
    EXPECT_FALSE(child(*view, "location-progress")->isVisible());
    EXPECT_TRUE(status().startsWith("Only used to find your city."));

    // Adding the located city saves its zone with no custom label.
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    ASSERT_EQ(store().storedZones().size(), 1);
    EXPECT_EQ(store().storedZones().first().customLabel, std::nullopt);
}

TEST_F(AddCityViewTest, LookupFailuresAndCancellingShowInTheStatusOnly) {
    startStore({});
    open();
    QTest::mouseClick(child<QAbstractButton>(*view, "use-location"), Qt::LeftButton);
    // A refused lookup only changes the status text; the suggestions stay as they were.
    source->refuse(LocationSource::Failure::refused);
    EXPECT_EQ(status(), CurrentCityLocation::accessOffMessage);
    EXPECT_EQ(titles(), suggestionTitles);

    QTest::mouseClick(child<QAbstractButton>(*view, "use-location"), Qt::LeftButton);
    EXPECT_NE(status(), CurrentCityLocation::accessOffMessage) << "a new lookup clears it";
    QTest::mouseClick(child<QAbstractButton>(*view, "cancel-location"), Qt::LeftButton);
    EXPECT_FALSE(view->location().isLoading());
    EXPECT_FALSE(child(*view, "cancel-location")->isVisible());

    QTest::mouseClick(child<QAbstractButton>(*view, "use-location"), Qt::LeftButton);
    // Hiding the view cancels a running lookup, and a fix that arrives afterwards is ignored.
    view->hide();
    EXPECT_FALSE(view->location().isLoading()) << "leaving the view ends the lookup";
    source->deliver(59.3, 18.1);
    EXPECT_FALSE(view->location().result()) << "a late fix is dropped";
}

TEST_F(AddCityViewTest, ARecoveringStoreOffersNoWayToAdd) {
    // A damaged store hides the search and location controls and shows the unavailable notice, but
    // the close button still works.
    startDamagedStore();
    open();
    EXPECT_TRUE(child(*view, "add-city-unavailable")->isVisible());
    EXPECT_FALSE(child(*view, "city-search")->isVisible());
    EXPECT_FALSE(child(*view, "use-location")->isVisible());
    QTest::mouseClick(child<QAbstractButton>(*view, "add-city-close"), Qt::LeftButton);
    EXPECT_EQ(closes, 1);

    // Starting a new list while a recovery copy is kept brings the search back without reopening
    // the view.
    store().startNewCityListKeepingRecoveryCopy();
    EXPECT_TRUE(child(*view, "city-search")->isVisible()) << "adding returns with the list";
}

} // namespace
