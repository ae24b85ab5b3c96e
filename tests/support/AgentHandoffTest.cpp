/*
 * Tests the agent handoff: the MCP configuration text, each client's setup link, the picker's raw
 * names, and the starter prompt. It also tests what connect copies, opens, reveals and reports for
 * each client. connect is driven through the connected helper with a RecordingWorkspace, which
 * keeps every opened URL and revealed path, and with a HandoffBundle that supplies an executable
 * and a handoff directory. Failures arrive as AgentHandoff::Error, and describe turns them into
 * their localized text.
 */
#include "support/handoff/AgentHandoff.h"

#include "HandoffBundle.h"
#include "RecordingWorkspace.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrlQuery>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace AgentHandoff;

// From this helper path, the configuration derives the server path by appending -mcp to the
// helper's file name.
const QString applicationsHelper =
    QStringLiteral("/Applications/Quorvel.app/Contents/Helpers/quorvel");

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// What connect() tells, here at once: the recording workspace answers before it returns.
QString connected(LocalAgent agent, const QString& executable, const QString& directory,
                  Workspace& workspace) {
    QString text;
    connect(agent, QStringLiteral("Quorvel"), executable, directory, workspace,
            [&text](const QString& told) { text = told; });
    // If no callback arrives, the result is an empty string.
    return text;
}

// Returns the error's localized text, or an empty string when nothing is thrown, so a missing
// error shows up as a text mismatch. Exceptions of any other type propagate to the test.
QString describe(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.localizedDescription();
    }
    return {};
}

TEST(AgentHandoffTest, ConfigurationNamesTheBundledServerWithUnescapedSlashes) {
    // The expected text has two-space indentation, keys in the order args then command, and
    // slashes written as they are rather than escaped.
    EXPECT_EQ(configuration(applicationsHelper).toStdString(),
              R"({
  "mcpServers": {
    "quorvel": {
      "args": [],
      "command": "/Applications/Quorvel.app/Contents/Helpers/quorvel-mcp"
    }
  }
})");
    // The key stays "quorvel" whatever the helper is called.
    EXPECT_TRUE(
        configuration(QStringLiteral("/opt/Tool.app/Contents/Helpers/tool"))
            .contains(QStringLiteral("\"quorvel\": {\n      \"args\": [],\n      "
                                     "\"command\": \"/opt/Tool.app/Contents/Helpers/tool-mcp\"")));
}

TEST(AgentHandoffTest, CursorLinkCarriesTheServerEntryAsBase64) {
    const std::optional<QUrl> link = setupURL(LocalAgent::cursor, applicationsHelper);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->scheme(), QStringLiteral("cursor"));
    EXPECT_EQ(link->host(), QStringLiteral("anysphere.cursor-deeplink"));
    EXPECT_EQ(link->path(), QStringLiteral("/mcp/install"));
    // The query must hold exactly two items, name then config. config must decode strictly from
    // base64 to the compact JSON of the server entry alone, without the mcpServers wrapper.
    const QList<std::pair<QString, QString>> items =
        QUrlQuery(*link).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], std::pair(QStringLiteral("name"), QStringLiteral("quorvel")));
    EXPECT_EQ(items[1].first, QStringLiteral("config"));
    EXPECT_EQ(
        QByteArray::fromBase64(items[1].second.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
            .toStdString(),
        R"({"args":[],"command":"/Applications/Quorvel.app/Contents/Helpers/quorvel-mcp"})");
    // Form decoders read a bare "+" as a space: the link must carry none.
    const QString encodedConfig =
        QUrlQuery(*link).queryItemValue(QStringLiteral("config"), QUrl::FullyEncoded);
    // Both base64 symbols that are not letters or digits are checked, so neither may appear bare
    // in the fully encoded value.
    EXPECT_FALSE(encodedConfig.contains(QLatin1Char('+')) ||
                 encodedConfig.contains(QLatin1Char('/')));
}

TEST(AgentHandoffTest, SetupLinksOfTheOtherClients) {
    const struct {
        LocalAgent agent;
        std::optional<QString> link;
    } cases[] = {
        {LocalAgent::codex, QStringLiteral("codex://settings")},
        {LocalAgent::capy, QStringLiteral("https://docs.capy.ai/integrations/mcp")},
        {LocalAgent::claude, std::nullopt},
        {LocalAgent::other, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent.rawValue().toStdString());
        const std::optional<QUrl> link = setupURL(c.agent, applicationsHelper);
        EXPECT_EQ(link.has_value(), c.link.has_value());
        // Only the cases that have a link compare its text. For the two without one, any link at
        // all fails the has_value check above.
        if (link && c.link) {
            EXPECT_EQ(link->toString(), *c.link);
        }
    }
}

TEST(AgentHandoffTest, LocalAgentRawValuesRoundTripInPickerOrder) {
    const QStringList names = {QStringLiteral("Codex / ChatGPT desktop"),
                               QStringLiteral("Claude Desktop"), QStringLiteral("Cursor"),
                               QStringLiteral("Capy"), QStringLiteral("Other MCP client")};
    // Index i of allCases must carry names[i] and parse back to the same case. Raw values are the
    // exact display names, so the lower-case name below does not parse. A default LocalAgent is
    // the first case.
    for (qsizetype index = 0; index < names.size(); ++index) {
        EXPECT_EQ(LocalAgent::allCases().at(index).rawValue(), names[index]);
        EXPECT_EQ(LocalAgent::fromRawValue(names[index]), LocalAgent::allCases().at(index));
    }
    EXPECT_FALSE(LocalAgent::fromRawValue(QStringLiteral("cursor")).has_value());
    EXPECT_EQ(LocalAgent(), LocalAgent::codex);
}

TEST(AgentHandoffTest, ConnectCopiesTheConfigurationAndOpensEachClientsLink) {
    const struct {
        LocalAgent agent;
        bool opens;
        const char* feedback;
    } cases[] = {
        {LocalAgent::codex, true,
         "Settings opened and configuration copied. Select MCP servers > Add server > STDIO, "
         "paste the command shown below, save and restart the connection."},
        {LocalAgent::codex, false,
         "MCP configuration copied. Open Codex / ChatGPT desktop manually and add the local STDIO "
         "server shown below."},
        {LocalAgent::cursor, true,
         "MCP installation opened in Cursor. Review and approve the server there."},
        {LocalAgent::cursor, false,
         "MCP configuration copied. Open Cursor manually and add the local STDIO server shown "
         "below."},
        {LocalAgent::capy, true,
         "Capy setup instructions opened and configuration copied. Add this as a local STDIO "
         "server on this computer; a cloud runtime cannot reach this app."},
        {LocalAgent::capy, false,
         "MCP configuration copied. Open Capy manually and add the local STDIO server shown "
         "below."},
    };
    const HandoffBundle bundle;
    const QString executable = QString::fromStdString(bundle.executable());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent.rawValue().toStdString() + (c.opens ? " opens" : " does not open"));
        // The clipboard is reset to a known text each round, so a match afterwards proves this
        // round copied the configuration.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        RecordingWorkspace recorder(c.opens);
        EXPECT_EQ(connected(c.agent, executable, QString::fromStdString(bundle.handoffDirectory()),
                            recorder)
                      .toStdString(),
                  c.feedback);
        // The copy and the open are the same whether or not the recorder's open succeeds: exactly
        // one URL, the client's setup link, is recorded. Only the feedback text differs, and
        // nothing is revealed.
        EXPECT_EQ(clipboardText(), configuration(executable));
        ASSERT_EQ(recorder.opened.size(), 1U);
        EXPECT_EQ(recorder.opened[0], setupURL(c.agent, executable));
        EXPECT_TRUE(recorder.revealed.empty());
    }
}

TEST(AgentHandoffTest, ConnectForAnOtherClientOnlyCopies) {
    const HandoffBundle bundle;
    const QString executable = QString::fromStdString(bundle.executable());
    RecordingWorkspace recorder(true);
    // An empty directory is accepted, and even with a recorder passed true, nothing is opened.
    EXPECT_EQ(connected(LocalAgent::other, executable, {}, recorder),
              QStringLiteral("MCP configuration copied. Add a local STDIO server in your client, "
                             "using the command shown below. No arguments or API key are "
                             "required."));
    EXPECT_EQ(clipboardText(), configuration(executable));
    EXPECT_TRUE(recorder.opened.empty());
}

TEST(AgentHandoffTest, ConnectWithoutAnExecutableServerDoesNothing) {
    HandoffBundle bundle(false);
    const QString executable = QString::fromStdString(bundle.executable());
    // Present but not executable counts as missing too.
    std::ofstream(bundle.server()) << "not a program";
    for (LocalAgent agent : LocalAgent::allCases()) {
        SCOPED_TRACE(agent.rawValue().toStdString());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        RecordingWorkspace recorder(true);
        EXPECT_EQ(describe([&] {
                      connected(agent, executable,
                                QString::fromStdString(bundle.handoffDirectory()), recorder);
                  }),
                  QStringLiteral("The bundled MCP server is missing. Install a release that "
                                 "includes MCP support."));
        // The error comes before anything is copied or opened, so the clipboard still holds
        // "before".
        EXPECT_EQ(clipboardText(), QStringLiteral("before"));
        EXPECT_TRUE(recorder.opened.empty());
    }
    // No handoff directory is created for any client while the server is unusable.
    EXPECT_FALSE(std::filesystem::exists(bundle.handoffDirectory()));
}

TEST(AgentHandoffTest, ConnectForClaudeOpensTheNewPackageRevealsItOrNamesItsPath) {
    const HandoffBundle bundle;
    const QString executable = QString::fromStdString(bundle.executable());
    const QString directory = QString::fromStdString(bundle.handoffDirectory());

    RecordingWorkspace opening(true);
    EXPECT_EQ(connected(LocalAgent::claude, executable, directory, opening),
              QStringLiteral("Opened the Claude MCP extension. Review and approve installation in "
                             "Claude; a connection is not created until you approve."));
    ASSERT_EQ(opening.opened.size(), 1U);
    // The opened URL is a local file URL of a quorvel.mcpb file that exists directly inside a new
    // entry under the handoff directory.
    const QString package = opening.opened[0].toLocalFile();
    EXPECT_TRUE(package.startsWith(directory + QLatin1Char('/')));
    EXPECT_TRUE(package.endsWith(QStringLiteral("/quorvel.mcpb")));
    EXPECT_TRUE(QFileInfo(package).isFile());

    RecordingWorkspace refusing(false);
    EXPECT_EQ(connected(LocalAgent::claude, executable, directory, refusing),
              QStringLiteral("Extension ready in the file manager. In Claude Desktop, open "
                             "Settings > Desktop app > Extensions > Advanced settings > Install "
                             "Extension and select this .mcpb file."));
    ASSERT_EQ(refusing.revealed.size(), 1U);
    // Each connect builds a new package, so this path differs from the first one. The open is
    // still recorded, and the package is also revealed.
    EXPECT_NE(refusing.revealed[0], package);
    EXPECT_EQ(refusing.opened, std::vector{QUrl::fromLocalFile(refusing.revealed[0])});

    // With the recorder built as (false, false), the feedback names the revealed path itself.
    RecordingWorkspace hiding(false, false);
    const QString ready = connected(LocalAgent::claude, executable, directory, hiding);
    ASSERT_EQ(hiding.revealed.size(), 1U);
    EXPECT_EQ(ready, QStringLiteral("Extension ready at %1. In Claude Desktop, open Settings > "
                                    "Desktop app > Extensions > Advanced settings > Install "
                                    "Extension and select this .mcpb file.")
                         .arg(hiding.revealed[0]));
    // Three connect calls made three packages, each in its own folder.
    EXPECT_EQ(QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

TEST(AgentHandoffTest, StarterPromptIsFourLinesNamingTheApp) {
    // Exactly four parts means the prompt has no trailing newline, since one would add a fifth,
    // empty part.
    const QStringList lines = starterPrompt(QStringLiteral("Quorvel")).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Use the connected Quorvel MCP server. Discover its tools "
                                       "and read app_status first."));
    EXPECT_EQ(lines[2], QStringLiteral("If it is not connected, ask me to open Quorvel Settings > "
                                       "General and use Connect via MCP."));
    EXPECT_FALSE(lines[3].isEmpty());
}

} // namespace
