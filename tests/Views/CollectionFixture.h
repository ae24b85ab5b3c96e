#pragma once

#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "TemporaryFolder.h"
#include "Views/FocusedTextInput.h"
#include "Views/ZoneCard.h"
#include "Views/ZoneCollectionView.h"
#include "Views/ZoneListModel.h"
#include "support/theme/AccessibilitySettings.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

// A collection in its own active window over a real store in a temporary defaults file, with a
// clock that stands at `now` (2024-03-10 20:09:30 UTC until a test moves it) and reduce motion
// on, so nothing animates.
class CollectionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        accessibility.setValues({.reduceMotion = true});
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }

    void makeView(bool showsIdentifiers = false) {
        store = std::make_unique<ZoneStore>(defaults);
        window = std::make_unique<QWidget>();
        window->resize(420, 520);
        view =
            new ZoneCollectionView(*store, clock, showsIdentifiers, window.get(), &accessibility);
        view->resize(420, 520);
        window->show();
        activate(*window);
    }

    // For tables of cases: the next makeView() starts again with no cities.
    void closeViewAndForgetCities() {
        window.reset();
        defaults.remove(QStringLiteral("quorvel.zones"));
    }

    static void activate(QWidget& target) {
        target.activateWindow();
        QApplication::setActiveWindow(&target);
        QApplication::processEvents();
    }

    // Three cities: Los Angeles (the local one), Tokyo nicknamed Home, and Paris.
    void addThreeCities() {
        store->addZone(QStringLiteral("America/Los_Angeles"), std::nullopt, false);
        store->addZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Home"), false);
        store->addZone(QStringLiteral("Europe/Paris"), std::nullopt, false);
    }

    QUuid idAt(int index) const { return store->storedZones().at(index).id; }
    QStringList identifiers() const {
        QStringList result;
        for (const SavedZone& zone : store->storedZones())
            result.append(zone.identifier);
        return result;
    }

    FocusedTextInput* nicknameField() const {
        return window->findChild<FocusedTextInput*>(QStringLiteral("city-nickname"));
    }
    // Starts renaming the city at `index` by double-clicking its card and waits for the focus.
    FocusedTextInput* startRenaming(int index) {
        QTest::mouseDClick(view->cardFor(idAt(index)), Qt::LeftButton, {}, QPoint(60, 12));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FocusedTextInput* field = nicknameField();
        if (field)
            (void)QTest::qWaitFor([field] { return field->hasFocus(); }, 2000);
        return field;
    }
    // Starts renaming the city at `index` and types `text` after the selected name; null when
    // no field appeared.
    FocusedTextInput* renameAndType(int index, const QString& text) {
        FocusedTextInput* field = startRenaming(index);
        if (field)
            QTest::keyClicks(field, text);
        return field;
    }
    // Writes the saved list into the domain file as the store saves it, so it may hold cities
    // the store itself would refuse to add.
    void writeSavedList(const SavedZoneList& zones) {
        defaults.set(QStringLiteral("quorvel.zones"),
                     PlistValue::data(SavedZoneCoding::encode(zones)));
    }

    // A point in the window inside the upper quarter of the card at `index`.
    QPoint upperQuarterOf(int index) const {
        const ZoneCard* card = view->cardFor(idAt(index));
        return card->mapTo(window.get(), QPoint(card->width() / 2, card->height() / 4));
    }
    // Drags the card at `index` to `windowPoint` as the platform delivers a drag: entering,
    // moving over and dropping on the window, which hands each to the drop site under the pointer.
    void dragCard(int index, const QPoint& windowPoint) {
        ZoneListModel& model = view->listModel();
        std::unique_ptr<QMimeData> data(model.mimeData({model.index(index)}));
        QWindow* handle = window->windowHandle();
        QDragEnterEvent enter(windowPoint, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(handle, &enter);
        QDragMoveEvent over(windowPoint, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(handle, &over);
        QDropEvent drop(windowPoint, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(handle, &drop);
        QApplication::processEvents();
    }

    template <typename Widget = QWidget> Widget* findByAccessibleName(const QString& name) const {
        for (Widget* widget : window->findChildren<Widget*>())
            if (widget->accessibleName() == name && widget->isVisible())
                return widget;
        return nullptr;
    }

    TemporaryFolder folder;
    DefaultsFile defaults{QString::fromStdString(folder.file("domain.plist"))};
    QDateTime now{QDate(2024, 3, 10), QTime(20, 9, 30), QTimeZone::utc()};
    Clock clock{[this] { return now; },
                [] { return *TimeZone::named(QStringLiteral("America/Los_Angeles")); }, nullptr};
    AccessibilitySettings accessibility;
    std::unique_ptr<ZoneStore> store;
    std::unique_ptr<QWidget> window;
    ZoneCollectionView* view = nullptr;
};
