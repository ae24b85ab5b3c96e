/*
 * Builds a scrolling settings page: a vertical stack of sections, ending in a stretch that keeps
 * them at the top. The scroll area resizes its page with the viewport and never scrolls sideways.
 * Labels made through the form are tagged with a dynamic property as muted or failure text. On
 * every palette change, applyColors finds each tagged label on the page and recolours it, along
 * with the page background.
 */
#include "SettingsForm.h"

#include "support/theme/AppStyle.h"
#include "support/theme/EnabledColor.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/SettingsSection.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void recolorText(QLabel* label, const QColor& color) {
    QPalette recoloured = label->palette();
    recoloured.setColor(QPalette::WindowText, color);
    label->setPalette(recoloured);
}

// Property names used as tags; only a true value is read back.
const char* mutedProperty = "settingsMuted";
const char* failureProperty = "settingsFailure";

} // namespace

SettingsForm::SettingsForm(QWidget* parent)
    : FocusRevealingScrollArea(parent), m_page(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form's own controls take the focus; the scrolling frame around them shows none.
    setFocusPolicy(Qt::NoFocus);
    m_page->setAutoFillBackground(true);
    m_sections = new QVBoxLayout(m_page);
    m_sections->setContentsMargins(20, 16, 20, 16);
    m_sections->setSpacing(18);
    // The stretch must stay last, because sections are inserted before it at count() - 1.
    m_sections->addStretch();
    setWidget(m_page);
    applyColors();
}

QFormLayout* SettingsForm::addSection(const QString& header, const QString& footer) {
    auto* section = new SettingsSection(header);
    auto* rows = new QFormLayout;
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    section->setRows(rows);
    if (!footer.isEmpty())
        section->addBelow(makeMutedLabel(footer));
    // For example, with two sections and the stretch, count() is 3, so the new section goes in at
    // index 2, just before the stretch.
    m_sections->insertWidget(m_sections->count() - 1, section);
    // Recolours every tagged label now on the page, including the footer just added.
    applyColors();
    return rows;
}

void SettingsForm::addSectionWidget(QWidget* section) {
    m_sections->insertWidget(m_sections->count() - 1, section);
}

QLabel* SettingsForm::addNote(QFormLayout* section, const QString& text) {
    QLabel* note = makeMutedLabel(text);
    section->addRow(note);
    return note;
}

QLabel* SettingsForm::makeMutedLabel(const QString& text) {
    auto* label = new QLabel(text);
    markMuted(label);
    return label;
}

void SettingsForm::markMuted(QLabel* label) {
    label->setProperty(mutedProperty, true);
    styleAsNote(label, *this);
}

void SettingsForm::markFailure(QLabel* label) {
    label->setProperty(failureProperty, true);
    label->setWordWrap(true);
    recolorText(label, AppStyle::destructive.resolved(*this));
}

void SettingsForm::styleAsNote(QLabel* label, const QWidget& reference) {
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // One point below the application font, not below the label's own font, so repeated calls
    // never keep shrinking it.
    font.setPointSizeF(QApplication::font().pointSizeF() - 1);
    label->setFont(font);
    recolorText(label, MakerPalette::muted.resolved(reference));
}

void SettingsForm::applyColors() {
    QPalette page = m_page->palette();
    page.setColor(QPalette::Window, MakerPalette::paper.resolved(*this));
    setEnabledInkAndAccent(page, *this);
    m_page->setPalette(page);
    const QColor muted = MakerPalette::muted.resolved(*this);
    const QColor failure = AppStyle::destructive.resolved(*this);
    // findChildren searches recursively, so labels nested inside sections are reached too. A label
    // tagged both ways takes the muted colour.
    for (QLabel* label : m_page->findChildren<QLabel*>()) {
        if (label->property(mutedProperty).toBool())
            recolorText(label, muted);
        else if (label->property(failureProperty).toBool())
            recolorText(label, failure);
    }
}

void SettingsForm::changeEvent(QEvent* event) {
    FocusRevealingScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}
