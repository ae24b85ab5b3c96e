#pragma once

#include <QWidget>

class AgentControl;
class AgentHandoffSection;
class Workspace;

// The settings' agent section, kept in step with the channel controller: its access switch and
// error, and the installed bundle's helper as the server to hand to clients.
class AgentSettingsView : public QWidget {
    Q_OBJECT
public:
    // `bundlePath` is the app's bundle, whose helper the clients are given.
    AgentSettingsView(AgentControl& control, const QString& bundlePath, Workspace& workspace,
                      QWidget* parent = nullptr);

    AgentHandoffSection* section() const { return m_section; }

private:
    AgentControl& m_control;
    AgentHandoffSection* m_section;
};
