/*
 * Prepares an MCP client on this computer to start the bundle's server. connect() first checks
 * that the server file exists and is executable. For Claude it then builds the desktop extension
 * and opens or reveals it; for every other client it copies the JSON configuration to the
 * clipboard and opens the client's setup link. The Workspace carries all desktop access, and each
 * path hands `told` one message for the user. serverEntry() feeds both the clipboard configuration
 * and the Cursor link, so every client sees the same command.
 */
#include "AgentHandoff.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <nlohmann/json.hpp>

namespace AgentHandoff {

namespace {

// Fixed whatever the executable is called: clients show it as the server's name.
const char* const serverKey = "quorvel";

// The entry each client receives: the server's absolute path as the command and an empty argument
// list.
nlohmann::json serverEntry(const QString& executable) {
    return {{"args", nlohmann::json::array()}, {"command", serverPath(executable).toStdString()}};
}

// Cursor reads the server's own entry, compact, as Base64 in the link's query.
QUrl cursorInstallLink(const QString& executable) {
    // A compact dump, not the indented one configuration() makes, then Base64, so the whole entry
    // fits in one query value.
    const QByteArray config = QByteArray::fromStdString(serverEntry(executable).dump()).toBase64();
    QUrl link;
    link.setScheme(QStringLiteral("cursor"));
    link.setHost(QStringLiteral("anysphere.cursor-deeplink"));
    link.setPath(QStringLiteral("/mcp/install"));
    // "+" means a space to form decoders; every Base64 sign beyond letters and digits is escaped.
    link.setQuery(QStringLiteral("name=%1&config=%2")
                      .arg(QLatin1String(serverKey),
                           QLatin1String(QUrl::toPercentEncoding(QLatin1String(config)))),
                  QUrl::StrictMode);
    return link;
}

// The message once a setup link has opened. From connect() only Codex, Cursor and Capy reach this,
// so the default case speaks for Codex: Claude returns earlier and other clients get no link.
QString linkOpenedText(LocalAgent agent) {
    switch (agent) {
    case LocalAgent::capy:
        return QStringLiteral(
            "Capy setup instructions opened and configuration copied. Add this as a local STDIO "
            "server on this computer; a cloud runtime cannot reach this app.");
    case LocalAgent::cursor:
        return QStringLiteral(
            "MCP installation opened in Cursor. Review and approve the server there.");
    default:
        return QStringLiteral(
            "Settings opened and configuration copied. Select MCP servers > Add server > STDIO, "
            "paste the command shown below, save and restart the connection.");
    }
}

void connectClaude(const QString& appName, const QString& executable, const QString& directory,
                   Workspace& workspace, Told told) {
    // Built before anything is opened; when building throws, the exception leaves connect() and
    // `told` is never called.
    const QString package = desktopExtension(appName, executable, directory);
    // The callback learns whether a handler took the .mcpb file; when one did, the user only has
    // to approve inside Claude.
    workspace.open(QUrl::fromLocalFile(package), [&workspace, package, told](bool opened) {
        if (opened)
            return told(QStringLiteral(
                "Opened the Claude MCP extension. Review and approve installation in Claude; a "
                "connection is not created until you approve."));
        // No handler took the package, so the file manager is asked to show it, and the message
        // depends on whether it could.
        workspace.reveal(package, [package, told](bool shown) {
            const QString steps = QStringLiteral(
                "In Claude Desktop, open Settings > Desktop app > Extensions > Advanced settings > "
                "Install Extension and select this .mcpb file.");
            // Nothing shows the package: the user needs its path to find it.
            told(shown ? QStringLiteral("Extension ready in the file manager. ") + steps
                       : QStringLiteral("Extension ready at %1. ").arg(package) + steps);
        });
    });
}

} // namespace

// Joins the helper's folder and file name with "-mcp": /opt/Q.app/Contents/Helpers/quorvel gives
// /opt/Q.app/Contents/Helpers/quorvel-mcp.
QString serverPath(const QString& executable) {
    const QFileInfo helper(executable);
    return helper.path() + QLatin1Char('/') + helper.fileName() + QStringLiteral("-mcp");
}

// Three steps up from the helper: /opt/Q.app/Contents/Helpers/quorvel becomes
// /opt/Q.app/Contents/Helpers, then /opt/Q.app/Contents, then /opt/Q.app.
QString bundlePath(const QString& executable) {
    QString path = executable;
    for (int level = 0; level < 3; ++level)
        path = QFileInfo(path).path();
    return path;
}

QString configuration(const QString& executable) {
    // Indented by two spaces because this text is pasted and read by the user; the key is
    // serverKey, whatever the executable is called.
    const nlohmann::json config = {{"mcpServers", {{serverKey, serverEntry(executable)}}}};
    return QString::fromStdString(config.dump(2));
}

void copy(const QString& text) {
    // Only a GUI application has a clipboard; in a core-only process this throws the same error
    // the user sees for a refused copy.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw ConnectionError::copyFailed();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // Reads the text back, since setText reports nothing; a clipboard that did not keep the text
    // counts as a failed copy.
    if (clipboard->text() != text)
        throw ConnectionError::copyFailed();
}

// Codex opens its settings, Cursor gets an install link carrying the entry, and Capy gets its
// integration docs. A link that fails to parse is returned as no link, so connect() falls back to
// the plain copied-configuration message.
std::optional<QUrl> setupURL(LocalAgent agent, const QString& executable) {
    QUrl link;
    switch (agent) {
    case LocalAgent::codex:
        link = QUrl(QStringLiteral("codex://settings"));
        break;
    case LocalAgent::cursor:
        link = cursorInstallLink(executable);
        break;
    case LocalAgent::capy:
        link = QUrl(QStringLiteral("https://docs.capy.ai/integrations/mcp"));
        break;
    case LocalAgent::claude:
    case LocalAgent::other:
        return std::nullopt;
    }
    return link.isValid() ? std::optional<QUrl>(link) : std::nullopt;
}

void connect(LocalAgent agent, const QString& appName, const QString& executable,
             const QString& directory, Workspace& workspace, Told told) {
    // Checked first so that no client is set up to start a server that is absent or cannot run;
    // the throw happens before the clipboard or the desktop is touched.
    const QFileInfo server(serverPath(executable));
    if (!server.isFile() || !server.isExecutable())
        throw ConnectionError::serverMissing();
    // Claude takes the extension instead of the clipboard configuration, so nothing is copied for
    // it.
    if (agent == LocalAgent::claude)
        return connectClaude(appName, executable, directory, workspace, std::move(told));
    // Copied before the link opens, because every message that follows says the configuration is
    // already on the clipboard; a refused copy throws and nothing opens.
    copy(configuration(executable));
    const std::optional<QUrl> link = setupURL(agent, executable);
    if (!link)
        return told(QStringLiteral(
            "MCP configuration copied. Add a local STDIO server in your client, using the command "
            "shown below. No arguments or API key are required."));
    // `told` moves into the callback; when no handler takes the link, the user is told to open the
    // client by its shown name, for example "Open Cursor manually".
    workspace.open(*link, [agent, told = std::move(told)](bool opened) {
        told(opened ? linkOpenedText(agent)
                    : QStringLiteral("MCP configuration copied. Open %1 manually and add the "
                                     "local STDIO server shown below.")
                          .arg(agent.rawValue()));
    });
}

QString starterPrompt(const QString& appName) {
    return QStringLiteral(
               "Use the connected %1 MCP server. Discover its tools and read app_status first.\n"
               "Explain what I can do, then ask what I would like to change. Keep this first "
               "request read-only.\n"
               "If it is not connected, ask me to open %1 Settings > General and use Connect via "
               "MCP.\n"
               "Do not run shell commands or read the app's private storage to discover its "
               "capabilities.")
        .arg(appName);
}

} // namespace AgentHandoff
