#pragma once

#include <QWidget>

class AgentControl;
class AgentHandoffSection;

// The settings' agent section, kept in step with the channel controller: its access switch and
// error, and the installed bundle's helper as the server to hand to clients.
class AgentSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit AgentSettingsView(AgentControl& control, QWidget* parent = nullptr);

    AgentHandoffSection* section() const { return m_section; }

private:
    AgentControl& m_control;
    AgentHandoffSection* m_section;
};
