/*
 * Builds the Menu bar settings tab and keeps it in step with the zone store and the clock.
 * Controls write to the store only from user signals (activated, textEdited, clicked), and each
 * store signal calls a show method that puts the stored value back into its control, so syncing
 * from the store never echoes back into it. The preview is rebuilt on every format, separator or
 * indicator change, on each clock tick or local zone change, when pinned zones change and when the
 * palette changes. The constructor builds both sections, then connects, then calls each show
 * method once to fill the controls.
 */
#include "SettingsMenuBarTab.h"

#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Model/image/MenuBarClockText.h"
#include "StyledTextHtml.h"
#include "support/theme/Eyebrow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The title becomes only the accessible name; the visible label is added separately by the
// caller's addRow.
QComboBox* makePicker(const QString& title) {
    auto* picker = new QComboBox;
    picker->setAccessibleName(title);
    return picker;
}

} // namespace

SettingsMenuBarTab::SettingsMenuBarTab(ZoneStore& store, Clock& clock, QWidget* parent)
    : SettingsForm(parent), m_store(store), m_clock(clock) {
    buildGlanceSection();
    buildPinnedSection();

    connect(&m_store, &ZoneStore::formatChanged, this, &SettingsMenuBarTab::showFormat);
    connect(&m_store, &ZoneStore::separatorChanged, this, &SettingsMenuBarTab::showSeparator);
    connect(&m_store, &ZoneStore::customSeparatorChanged, this,
            &SettingsMenuBarTab::showCustomSeparator);
    connect(&m_store, &ZoneStore::showsLocalMenuBarIndicatorChanged, this,
            &SettingsMenuBarTab::showIndicator);
    connect(&m_store, &ZoneStore::storedZonesChanged, this, &SettingsMenuBarTab::refreshPinned);
    for (auto changed :
         {&ZoneStore::formatChanged, &ZoneStore::separatorChanged,
          &ZoneStore::customSeparatorChanged, &ZoneStore::showsLocalMenuBarIndicatorChanged})
        connect(&m_store, changed, this, &SettingsMenuBarTab::refreshPreview);
    connect(&m_clock, &Clock::nowChanged, this, &SettingsMenuBarTab::refreshPreview);
    connect(&m_clock, &Clock::localTimeZoneChanged, this, &SettingsMenuBarTab::refreshPreview);

    // The first sync runs after the connections; refreshPinned also draws the first preview and
    // sets the hint's visibility.
    showFormat();
    showSeparator();
    showCustomSeparator();
    showIndicator();
    refreshPinned();
}

void SettingsMenuBarTab::buildGlanceSection() {
    QFormLayout* section = addSection(
        tr("At a glance"), tr("Nicknames appear in the menu bar too. Keep them short to leave room "
                              "for your other apps."));

    m_format = makePicker(tr("Time format"));
    for (MenuBarFormat format : MenuBarFormat::allCases())
        m_format->addItem(format.title());
    // activated fires only for user choices, not for setCurrentIndex in showFormat, so a sync
    // never writes back. The row index maps into allCases here and showFormat maps back through
    // the Case value, so the two agree only while allCases lists the cases in their Case order.
    connect(m_format, &QComboBox::activated, this,
            [this](int index) { m_store.setFormat(MenuBarFormat::allCases().at(index)); });
    section->addRow(tr("Time format"), m_format);

    m_separator = makePicker(tr("Separator"));
    m_separator->setObjectName(QStringLiteral("menu-bar-separator"));
    for (MenuBarSeparator separator : MenuBarSeparator::allCases())
        m_separator->addItem(separator.title());
    connect(m_separator, &QComboBox::activated, this,
            [this](int index) { m_store.setSeparator(MenuBarSeparator::allCases().at(index)); });
    section->addRow(tr("Separator"), m_separator);

    m_customSeparator = new QLineEdit;
    m_customSeparator->setObjectName(QStringLiteral("custom-menu-bar-separator"));
    m_customSeparator->setAccessibleName(tr("Custom separator"));
    // Control characters (a pasted line break above all) would break the menu bar's single line.
    connect(m_customSeparator, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires on typing or pasting but not on setText, so this write-back does not
        // loop; showCustomSeparator then puts the single-line text into the field if it differs
        // from what was typed.
        m_store.setCustomSeparator(MenuBarSeparator::singleLine(text));
        showCustomSeparator();
    });
    m_customSeparatorLabel = new QLabel(tr("Custom separator"));
    section->addRow(m_customSeparatorLabel, m_customSeparator);

    m_indicator = new QCheckBox(tr("Show local indicator"));
    m_indicator->setObjectName(QStringLiteral("show-local-menu-bar-indicator"));
    m_indicator->setToolTip(
        tr("Show a green dot beside pinned clocks that match this computer’s time zone."));
    // clicked is not emitted by setChecked in showIndicator, so only a user click reaches the
    // store.
    connect(m_indicator, &QCheckBox::clicked, &m_store, &ZoneStore::setShowsLocalMenuBarIndicator);
    section->addRow(m_indicator);

    auto* preview = new QWidget;
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    column->addWidget(new Eyebrow(tr("Live preview")));
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("menu-bar-preview"));
    // Rich text lets refreshPreview give each run its own colour, size and weight on top of the
    // fixed-pitch 13 px base font.
    m_preview->setTextFormat(Qt::RichText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont body = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    body.setPixelSize(13);
    m_preview->setFont(body);
    m_preview->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // A long menu-bar text wraps inside the form's width instead of widening it.
    m_preview->setWordWrap(true);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(m_preview);
    m_pinHint = new QLabel(tr("Pin a city in the Cities tab to show its time in the menu bar. "
                              "Until then, you’ll see a globe."));
    column->addWidget(m_pinHint);
    section->addRow(preview);
    markMuted(m_pinHint);
}

void SettingsMenuBarTab::buildPinnedSection() {
    // An untitled section holding just the pinned count and its note.
    QFormLayout* section = addSection();
    m_pinnedCount = new QLabel;
    m_pinnedCount->setObjectName(QStringLiteral("pinned-city-count"));
    m_pinnedCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    section->addRow(tr("Pinned cities"), m_pinnedCount);
    addNote(section, tr("Times and daylight saving changes follow this computer’s time zone "
                        "database automatically."));
}

void SettingsMenuBarTab::showFormat() {
    // The Case value's integer is the picker row, the same order in which buildGlanceSection added
    // the items.
    m_format->setCurrentIndex(static_cast<int>(MenuBarFormat::Case(m_store.format())));
}

void SettingsMenuBarTab::showSeparator() {
    const MenuBarSeparator separator = m_store.separator();
    m_separator->setCurrentIndex(static_cast<int>(MenuBarSeparator::Case(separator)));
    const bool custom = separator == MenuBarSeparator::custom;
    // appears is true only on a switch to Custom while the field is hidden, so focus moves into
    // the field then and not on every later store update.
    const bool appears = custom && m_customSeparator->isHidden();
    m_customSeparatorLabel->setVisible(custom);
    m_customSeparator->setVisible(custom);
    if (appears)
        m_customSeparator->setFocus(Qt::OtherFocusReason);
    refreshPreview();
}

void SettingsMenuBarTab::showCustomSeparator() {
    const QString& text = m_store.customSeparator();
    // Returning when the text already matches leaves the cursor and any selection as they are
    // while the user types.
    if (m_customSeparator->text() == text)
        return;
    const int cursor = m_customSeparator->cursorPosition();
    m_customSeparator->setText(text);
    // The old cursor is clamped to the new length: at position 5 with stored text of 3 characters,
    // it lands at 3.
    m_customSeparator->setCursorPosition(std::min(cursor, int(text.size())));
}

void SettingsMenuBarTab::showIndicator() {
    m_indicator->setChecked(m_store.showsLocalMenuBarIndicator());
}

void SettingsMenuBarTab::refreshPreview() {
    const StyledText text = MenuBarClockText::value(m_store, m_clock);
    // With no visible characters the label would be blank, so the emptyPreview symbol is shown at
    // 20 px instead.
    if (MenuBarClockText::plainText(text).isEmpty()) {
        // The bullseye stands for the globe the menu bar shows; at text size it is a dot.
        m_preview->setText(
            QStringLiteral("<span style=\"font-size:20px\">%1</span>").arg(emptyPreview()));
        return;
    }
    m_preview->setText(
        StyledTextHtml::fromRuns(text, m_preview->palette().color(QPalette::WindowText)));
}

void SettingsMenuBarTab::refreshPinned() {
    const qsizetype pinned = m_store.pinnedZones().size();
    m_pinnedCount->setText(QString::number(pinned));
    // The hint shows only at zero pinned cities; any pinned city hides it.
    m_pinHint->setVisible(pinned == 0);
    refreshPreview();
}

void SettingsMenuBarTab::changeEvent(QEvent* event) {
    SettingsForm::changeEvent(event);
    // The separator's colour derives from the text colour of the light or dark palette.
    if (event->type() == QEvent::PaletteChange)
        refreshPreview();
}
