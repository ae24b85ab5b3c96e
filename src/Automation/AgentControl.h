#pragma once

#include "AgentShared/AgentResponse.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AgentRequest;
class ChannelDirectory;
class ChannelWatch;
class CommandInterpreter;
class ZoneStore;
class AppHost;
class AppUpdater;
struct Environment;

// The app side of the local command channel: publishes the connection record, watches the channel
// directory and answers every request file through the command interpreter.
class AgentControl : public QObject {
    Q_OBJECT
public:
    // The channel directory is AgentEndpoint::directory(). Tests hand in their own directory (or an
    // explicit "no channel") through the second constructor.
    // `host` is the app the commands act on (its settings window, its end); it and the
    // environment's login item must outlive this.
    AgentControl(ZoneStore& store, AppUpdater& updates, AppHost& host,
                 const Environment& environment, QObject* parent = nullptr);
    AgentControl(ZoneStore& store, AppUpdater& updates, AppHost& host,
                 const Environment& environment, std::optional<std::string> directory,
                 QObject* parent = nullptr);
    ~AgentControl() override;

    void start();

    const std::optional<QString>& error() const { return m_error; }
    const QString& settingsTab() const { return m_settingsTab; }
    void setSettingsTab(const QString& tab);
    bool enabled() const;
    void setEnabled(bool enabled);
    // ~/.local/share/Quorvel/AgentControl/Conversations (the Application Support equivalent).
    QString handoffDirectory() const;
    const std::string& token() const { return m_token; }
    const std::optional<std::string>& directory() const { return m_directory; }

    // The command language: one argument vector to its answer.
    AgentResponse execute(const std::vector<std::string>& arguments);

signals:
    void errorChanged();
    void settingsTabChanged();
    void enabledChanged();

private:
    std::optional<QString> m_error;
    QString m_settingsTab = QStringLiteral("Cities");
    std::string m_token;
    // The app the connection record names: the bundle, its links resolved.
    std::string m_appPath;
    std::optional<std::string> m_directory;

    void setError(std::optional<QString> error);
    std::optional<QString> prepareChannel(const ChannelDirectory& channel) const;
    void receiveRequests();
    void serveRequest(const ChannelDirectory& channel, const std::string& name,
                      const std::string& token);
    AgentResponse answer(const AgentRequest& request, const std::string& token);

    ZoneStore& m_store;
    std::unique_ptr<CommandInterpreter> m_interpreter;
    ChannelWatch* m_watch = nullptr;
};
