#pragma once

#include "Platform/Workspace.h"
#include "support/handoff/AgentHandoffError.h"
#include "support/handoff/LocalAgent.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Prepares an MCP client on this computer to start the bundle's MCP server. `executable` is the
// bundle's command-line helper (…/Quorvel.app/Contents/Helpers/quorvel); the server is the file
// beside it named after it with "-mcp". Failures are thrown as AgentHandoff::Error.
namespace AgentHandoff {

// …/Contents/Helpers/quorvel-mcp for …/Contents/Helpers/quorvel.
QString serverPath(const QString& executable);
// The app bundle that holds `executable`.
QString bundlePath(const QString& executable);

// The client configuration: {"mcpServers": {"quorvel": {"args": [], "command": <server>}}}.
QString configuration(const QString& executable);
// Replaces the clipboard's content with `text`; ConnectionError when the clipboard refuses it.
void copy(const QString& text);
// The client's setup link; none for Claude Desktop and other clients.
std::optional<QUrl> setupURL(LocalAgent agent, const QString& executable);
// What tells the user what happened and what is left.
using Told = std::function<void(const QString& text)>;
// Prepares `agent` (copies the configuration and opens its link, or builds and opens the
// desktop extension) and gives `told` the text once the desktop has answered, sometimes before
// it returns. What fails before the desktop is asked is thrown.
void connect(LocalAgent agent, const QString& appName, const QString& executable,
             const QString& directory, Workspace& workspace, Told told);
// Builds <directory>/<UUID>/quorvel.mcpb, the Claude Desktop extension, and returns its path.
QString desktopExtension(const QString& appName, const QString& executable,
                         const QString& directory);
nlohmann::json extensionManifest(const QString& appName, const QString& executable);
// The first request to paste into a freshly connected client.
QString starterPrompt(const QString& appName);

} // namespace AgentHandoff
