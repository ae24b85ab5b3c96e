/*
 * Places one AgentHandoffSection and links it to an AgentControl both ways. The section's switch
 * sets the control's enabled state, and the control's enabled and error changes flow back into the
 * section. The helper path points into the bundle's Contents/Helpers folder.
 */
#include "AgentSettingsView.h"

#include "AgentHandoffSection.h"
#include "Automation/AgentControl.h"

#include <QVBoxLayout>

AgentSettingsView::AgentSettingsView(AgentControl& control, const QString& bundlePath,
                                     Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_control(control),
      m_section(new AgentHandoffSection(
          QStringLiteral("Quorvel"),
          {bundlePath + QStringLiteral("/Contents/Helpers/quorvel"), control.handoffDirectory()},
          workspace)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);
    m_section->setAccessEnabled(m_control.enabled());
    m_section->setConnectionError(m_control.error());
    connect(m_section, &AgentHandoffSection::accessToggled, &m_control, &AgentControl::setEnabled);
    // With m_section as the context, these updates stop once the section is destroyed.
    connect(&m_control, &AgentControl::enabledChanged, m_section,
            [this] { m_section->setAccessEnabled(m_control.enabled()); });
    connect(&m_control, &AgentControl::errorChanged, m_section,
            [this] { m_section->setConnectionError(m_control.error()); });
}
