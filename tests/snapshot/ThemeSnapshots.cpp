/*
 * Registers three theme states with the snapshot registry: a background with the header pieces
 * laid over it, a sidebar background in the leaves motif, and every kind of control in each state,
 * enabled beside disabled. Each factory builds a new widget tree on a MakerBackground and returns
 * the background. The widgets are added through layouts installed on that background, so deleting
 * the returned widget deletes the whole tree. Registration runs while the program's static objects
 * are initialised, before the snapshot programs read the registry.
 */
#include "SnapshotRegistry.h"
#include "Views/SettingsForm.h"
#include "support/theme/AddZoneButton.h"
#include "support/theme/Eyebrow.h"
#include "support/theme/MakerBackground.h"
#include "support/theme/WorldMark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QWidget* themePieces() {
    auto* background = new MakerBackground(MakerBackground::Motif::horizon);
    background->setMotion(true);
    // The fixed 400 by 480 size replaces the size hint the registry would otherwise show the
    // window at.
    background->resize(400, 480);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(20, 16, 20, 16);
    auto* header = new QHBoxLayout;
    header->addWidget(new WorldMark);
    header->addWidget(new Eyebrow(QStringLiteral("Your world")));
    // This stretch pushes the add button to the right edge, and the column's trailing stretch
    // keeps the header row at the top.
    header->addStretch();
    header->addWidget(new AddZoneButton);
    column->addLayout(header);
    column->addStretch();
    return background;
}

// There is no layout and there are no children, so only the sidebar background is drawn, at 220 by
// 480. A single colour of its own still counts as a drawing for the renderer's empty-drawing
// check.
QWidget* leavesSidebar() {
    auto* background = new MakerBackground(MakerBackground::Motif::leaves);
    background->setSidebar(true);
    background->resize(220, 480);
    return background;
}

// Each kind of control in each of its states, enabled beside disabled.
QList<QPair<QWidget*, QWidget*>> controlStates() {
    QList<QPair<QWidget*, QWidget*>> pairs;
    const auto add = [&pairs](QWidget* enabled, QWidget* disabled) {
        // Only the second widget of each pair is disabled, so every row shows a control beside an
        // identical disabled copy.
        disabled->setEnabled(false);
        pairs.append(qMakePair(enabled, disabled));
    };
    const auto box = [](Qt::CheckState state) {
        auto* box = new QCheckBox(QStringLiteral("Check box"));
        // Only the boxes for the partial state are tristate.
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
        return box;
    };
    const auto radio = [](bool on) {
        auto* radio = new QRadioButton(QStringLiteral("Radio button"));
        // Auto-exclusion is turned off so the checked and unchecked radios can share one parent
        // without unchecking each other.
        radio->setAutoExclusive(false);
        radio->setChecked(on);
        return radio;
    };
    const auto segment = [](bool on) {
        auto* segment = new QPushButton(QStringLiteral("Segment"));
        // A checkable push button gives the segment its off and on looks.
        segment->setCheckable(true);
        segment->setChecked(on);
        return segment;
    };
    const auto field = [](const char* text) {
        auto* field = new QLineEdit(QString::fromLatin1(text));
        field->setPlaceholderText(QStringLiteral("Placeholder"));
        return field;
    };
    const auto picker = [] {
        auto* picker = new QComboBox;
        picker->addItem(QStringLiteral("Picker"));
        return picker;
    };
    // Three check states, two radio states, one button, two segment states, two fields and one
    // picker make 11 pairs.
    for (Qt::CheckState state : {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked})
        add(box(state), box(state));
    for (bool on : {false, true})
        add(radio(on), radio(on));
    add(new QPushButton(QStringLiteral("Button")), new QPushButton(QStringLiteral("Button")));
    for (bool on : {false, true})
        add(segment(on), segment(on));
    // The empty field shows its placeholder, and the next row shows typed text instead.
    add(field(""), field(""));
    add(field("Text"), field("Text"));
    add(picker(), picker());
    return pairs;
}

// The controls where the app places them: in a settings section on the paper page, and on the
// window's canvas.
QWidget* controls() {
    auto* background = new MakerBackground(MakerBackground::Motif::horizon);
    background->resize(660, 520);
    auto* columns = new QHBoxLayout(background);
    // Only the right margin is set, so the form reaches the window's left, top and bottom edges.
    columns->setContentsMargins(0, 0, 16, 0);
    auto* form = new SettingsForm;
    QFormLayout* section = form->addSection(QStringLiteral("On a section"));
    // The enabled control takes the label column and its disabled copy takes the field column.
    for (const auto& [enabled, disabled] : controlStates())
        section->addRow(enabled, disabled);
    columns->addWidget(form);
    auto* grid = new QGridLayout;
    // controlStates is called a second time because a widget has only one parent, so the grid
    // needs its own 11 pairs.
    for (const auto& [enabled, disabled] : controlStates()) {
        const int row = grid->rowCount();
        grid->addWidget(enabled, row, 0);
        grid->addWidget(disabled, row, 1);
    }
    columns->addLayout(grid);
    return background;
}

// The && chain stops at the first false result, so a registration that fails skips the ones after
// it.
const bool registered = registerSnapshot(QStringLiteral("theme-background"), themePieces) &&
                        registerSnapshot(QStringLiteral("theme-leaves-sidebar"), leavesSidebar) &&
                        registerSnapshot(QStringLiteral("theme-controls"), controls);

} // namespace
