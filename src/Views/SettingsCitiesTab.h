#pragma once

#include "Platform/LocationSource.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class AddZoneButton;
class Clock;
class QLabel;
class AccessibilitySettings;
class ZoneStore;

// The settings' Cities tab: a caption with the add button over the saved cities, each listed with
// its zone identifier. Adding opens the add-city view as a sheet over the settings window.
class SettingsCitiesTab : public QWidget {
    Q_OBJECT
public:
    // `locationSources` is the location service the add-city sheet asks (empty: none).
    SettingsCitiesTab(ZoneStore& store, Clock& clock, LocationSource::Factory locationSources,
                      QWidget* parent = nullptr,
                      const AccessibilitySettings* accessibility = nullptr);
    ~SettingsCitiesTab() override;

    bool showingAdd() const { return m_addSheet != nullptr; }
    // The open sheet, or null.
    QDialog* addSheet() const { return m_addSheet; }
    void showAdd();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    void applyRecoveryState();

    ZoneStore& m_store;
    Clock& m_clock;
    LocationSource::Factory m_locationSources;
    AddZoneButton* m_addButton = nullptr;
    QLabel* m_hint = nullptr;
    QPointer<QDialog> m_addSheet;
};
