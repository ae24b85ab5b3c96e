/*
 * Builds the Cities tab as a header row over a zone collection view that takes the remaining
 * height. The header's add button opens at most one add-city dialog, window-modal over the
 * settings window. A guarded pointer tracks that dialog, so a second request raises it instead of
 * opening another, and the pointer reads as null once the dialog closes and deletes itself. The
 * add button is disabled while the store reports that its storage needs recovery. The hint's note
 * style is applied again on palette changes.
 */
#include "SettingsCitiesTab.h"

#include "AddCityView.h"
#include "Model/ZoneStore.h"
#include "SettingsForm.h"
#include "ZoneCollectionView.h"
#include "support/theme/AddZoneButton.h"
#include "support/theme/Eyebrow.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsCitiesTab::SettingsCitiesTab(ZoneStore& store, Clock& clock,
                                     LocationSource::Factory locationSources, QWidget* parent,
                                     const AccessibilitySettings* accessibility)
    : QWidget(parent), m_store(store), m_clock(clock),
      m_locationSources(std::move(locationSources)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(makeHeader());
    column->addWidget(new ZoneCollectionView(store, clock, true, nullptr, accessibility), 1);
    connect(&store, &ZoneStore::needsStorageRecoveryChanged, this,
            &SettingsCitiesTab::applyRecoveryState);
    // Called once here because the connection only covers later changes. A store that is already
    // in recovery needs the button disabled from the start.
    applyRecoveryState();
}

SettingsCitiesTab::~SettingsCitiesTab() {
    // The dialog's parent is the window, not the tab, so it could outlive the tab; deleting it
    // here ends it with the tab. data() is null once the dialog has closed, and deleting null does
    // nothing.
    delete m_addSheet.data();
}

QWidget* SettingsCitiesTab::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 0);
    auto* captions = new QVBoxLayout;
    captions->setSpacing(4);
    captions->addWidget(new Eyebrow(tr("Your world")));
    m_hint = new QLabel(tr("Drag to reorder. Double-click a name to rename."));
    SettingsForm::styleAsNote(m_hint, *this);
    captions->addWidget(m_hint);
    // The captions take the room beside the button, so the hint wraps only when that runs out.
    row->addLayout(captions, 1);
    m_addButton = new AddZoneButton([this] { showAdd(); });
    row->addWidget(m_addButton, 0, Qt::AlignVCenter);
    return header;
}

void SettingsCitiesTab::applyRecoveryState() {
    m_addButton->setEnabled(!m_store.needsStorageRecovery());
}

void SettingsCitiesTab::showAdd() {
    if (m_addSheet) {
        m_addSheet->raise();
        return;
    }
    m_addSheet = new QDialog(window());
    m_addSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_addSheet->setWindowModality(Qt::WindowModal);
    m_addSheet->setWindowTitle(tr("Add City"));
    auto* layout = new QVBoxLayout(m_addSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a close callback the view offers "Done" and closes the sheet itself.
    layout->addWidget(new AddCityView(m_store, m_clock, false, {}, nullptr,
                                      {.locationSources = m_locationSources}));
    m_addSheet->show();
}

void SettingsCitiesTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        SettingsForm::styleAsNote(m_hint, *this);
}
