#pragma once

#include "support/theme/SettingsSection.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class Workspace;

// The "AI connections" section: the MCP access switch, the client choice with Connect, and a
// manual-setup area with the server's command and the copy buttons. The chosen client and the
// last feedback live as long as the section; a new one starts with the first client and no text.
class AgentHandoffSection : public SettingsSection {
    Q_OBJECT
public:
    struct Paths {
        // The bundle's command-line helper; the server is the "-mcp" file beside it.
        QString executable;
        // Where desktop-extension packages are built.
        QString directory;
    };

    AgentHandoffSection(const QString& appName, Paths paths, Workspace& workspace,
                        QWidget* parent = nullptr);

    bool accessEnabled() const { return m_accessEnabled; }
    void setAccessEnabled(bool enabled);
    void setConnectionError(const std::optional<QString>& error);

protected:
    void changeEvent(QEvent* event) override;

signals:
    // The user flipped the access switch.
    void accessToggled(bool enabled);

private:
    QWidget* makeConnectRow();
    QWidget* makeManualSetup();
    QWidget* makeCopyRow();
    void connectAgent();
    void copyText(const QString& text, const QString& success);
    void showFeedback(const QString& text);
    void updateAvailability();

    QString m_appName;
    Paths m_paths;
    Workspace& m_workspace;
    bool m_accessEnabled = false;
    // A Connect waits for the desktop's answer.
    bool m_connecting = false;
    std::optional<QString> m_connectionError;

    QComboBox* m_agent = nullptr;
    QPushButton* m_connect = nullptr;
    QCheckBox* m_access = nullptr;
    QWidget* m_copyRow = nullptr;
    QLabel* m_feedback = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_note = nullptr;
};
