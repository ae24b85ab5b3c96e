/*
 * Builds a settings group as a vertical stack with no outer margins and 6 pixels between items: an
 * optional demi-bold header label, then the SectionBox that receives the rows, then any widgets
 * added below it in call order.
 */
#include "SettingsSection.h"

#include "support/theme/SectionBox.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace {

QLabel* makeHeader(const QString& text) {
    auto* header = new QLabel(text);
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    return header;
}

} // namespace

SettingsSection::SettingsSection(const QString& header, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_box(new SectionBox) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    // An empty header adds no label, so the box sits at the very top.
    if (!header.isEmpty())
        m_layout->addWidget(makeHeader(header));
    m_layout->addWidget(m_box);
}

void SettingsSection::setRows(QLayout* rows) {
    rows->setContentsMargins(12, 10, 12, 10);
    m_box->setLayout(rows);
}

void SettingsSection::addBelow(QWidget* widget) {
    m_layout->addWidget(widget);
}
