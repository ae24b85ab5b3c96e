#pragma once

#include "Platform/LocationSource.h"

#include <QPointer>
#include <QWidget>

class AccessibilitySettings;
class AddCityView;
class AppUpdater;
class Clock;
class Eyebrow;
class MakerBackground;
class QPushButton;
class QToolButton;
class ZoneStore;

// The content of the menu-bar window: the city list page (header, "Your cities · N" with the add
// button, the city collection, and a footer with Settings…, the update check and Quit) or, in its
// place, the embedded add-city view. Whenever the window opens or the list page comes back, the
// keyboard focus is on its first control, the add button (the add page's on its search field).
class ZoneListView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize viewSize{400, 480};

    // `updates` may be null when the app has no updater; the update check is then unavailable.
    // `locationSources` is the location service the add-city view asks (empty: none). Without
    // `accessibility` the list draws with every accessibility setting off.
    ZoneListView(ZoneStore& store, Clock& clock, AppUpdater* updates,
                 LocationSource::Factory locationSources, QWidget* parent = nullptr,
                 const AccessibilitySettings* accessibility = nullptr);
    ~ZoneListView() override;

    bool showingAdd() const { return m_showingAdd; }
    void setShowingAdd(bool showing);

signals:
    // Quit was chosen; the app ends when this is connected to the application's quit.
    void quitRequested();
    // Settings… was chosen; the list's window has gone, the app brings the settings forward.
    void settingsRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeCityList();
    QWidget* makeHeader(QWidget* page);
    QWidget* makeSectionBar(QWidget* page);
    QWidget* makeFooter(QWidget* page);
    QWidget* makeDivider(QWidget* page);
    void showPage();
    void focusFirstControl();
    void keepFocusOnAControl();
    void refreshSectionBar();
    void refreshUpdateCheck();
    void openSettings();
    void checkForUpdates();
    void applyColors();

    ZoneStore& m_store;
    Clock& m_clock;
    QPointer<AppUpdater> m_updates;
    LocationSource::Factory m_locationSources;
    const AccessibilitySettings* m_accessibility;
    bool m_showingAdd = false;
    MakerBackground* m_frame;
    QWidget* m_page = nullptr;
    Eyebrow* m_count = nullptr;
    QPushButton* m_add = nullptr;
    QToolButton* m_settings = nullptr;
    QToolButton* m_updateCheck = nullptr;
    QWidget* m_divider = nullptr;
};
