/*
 * Tests AgentHandoffSection, the settings block that connects an MCP client: client picker, access
 * checkbox, copy and connect buttons, status and error labels, and a collapsible manual setup
 * showing the server command. Most tests use a fixture section over a HandoffBundle's executable
 * and handoff folder, with a RecordingWorkspace that logs opened URLs. Separate tests drive a
 * DesktopWorkspace over fake desktop openers, check the picker's wrapping at several widths,
 * compare the section's fill inside a SettingsForm, and wire AgentSettingsView to a real
 * AgentControl.
 */
#include "Views/AgentHandoffSection.h"

#include "Automation/AgentControl.h"
#include "FakeDesktopOpeners.h"
#include "HandoffBundle.h"
#include "IdleUpdateDriver.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItemAutostart.h"
#include "Platform/desktop/DesktopWorkspace.h"
#include "RecordingAppHost.h"
#include "RecordingWorkspace.h"
#include "ScopedEnv.h"
#include "TestBundle.h"
#include "TestBus.h"
#include "TestEnvironment.h"
#include "Updates/AppUpdater.h"
#include "Views/AgentSettingsView.h"
#include "Views/SettingsForm.h"
#include "support/handoff/AgentHandoff.h"
#include "support/theme/MakerPalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Returns the first child of that type whose text matches exactly, or nullptr without recording a
// failure.
template <typename Widget> Widget* findByTextIn(const QWidget& parent, const QString& text) {
    for (Widget* widget : parent.findChildren<Widget*>())
        if (widget->text() == text)
            return widget;
    return nullptr;
}

// Looks a child up by object name and records a non-fatal failure naming it when absent.
template <typename Widget> Widget* find(const QWidget& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class AgentHandoffSectionTest : public ::testing::Test {
protected:
    // Held by unique_ptr, so a test can release it into a form. bundle and workspace are declared
    // first, so they exist when the section is built.
    AgentHandoffSectionTest() {
        section = std::make_unique<AgentHandoffSection>(
            QStringLiteral("Quorvel"),
            AgentHandoffSection::Paths{executable(),
                                       QString::fromStdString(bundle.handoffDirectory())},
            workspace);
        section->setAccessEnabled(true);
    }

    QString executable() const { return QString::fromStdString(bundle.executable()); }
    // Empty when the label is hidden, so "no feedback" means a hidden label, not just empty text.
    QString status() const {
        const auto* label = find<QLabel>(*section, "agent-handoff-status");
        return label->isVisibleTo(section.get()) ? label->text() : QString();
    }
    // The controls that act on the client, which access and the controller's error gate.
    std::vector<QWidget*> actions() const {
        return {find<QPushButton>(*section, "open-agent"),
                find<QPushButton>(*section, "mcp-copy-config"),
                find<QPushButton>(*section, "mcp-copy-prompt")};
    }

    HandoffBundle bundle;
    RecordingWorkspace workspace{false};
    std::unique_ptr<AgentHandoffSection> section;
};

// The picker defaults to Codex and offers five clients, the last a generic one. The command label
// shows the bundled server's path but stays hidden until manual setup is expanded.
TEST_F(AgentHandoffSectionTest, StartsWithCodexNoFeedbackAndManualSetupCollapsed) {
    const auto* choice = find<QComboBox>(*section, "agent-choice");
    EXPECT_EQ(choice->currentText(), QStringLiteral("Codex / ChatGPT desktop"));
    ASSERT_EQ(choice->count(), 5);
    EXPECT_EQ(choice->itemText(4), QStringLiteral("Other MCP client"));
    EXPECT_TRUE(status().isEmpty());
    const auto* command = find<QLabel>(*section, "mcp-command");
    EXPECT_EQ(command->text(), QString::fromStdString(bundle.server()));
    EXPECT_FALSE(command->isVisibleTo(section.get()));
    find<QToolButton>(*section, "manual-setup")->click();
    EXPECT_TRUE(command->isVisibleTo(section.get()));
}

// With access off, only the three actions are disabled. The checkbox and picker stay usable and no
// error shows. An error with access on disables the same actions and shows in red.
TEST_F(AgentHandoffSectionTest, AccessOffOrAControllerErrorDisablesTheActionsOnly) {
    const auto* error = find<QLabel>(*section, "agent-connection-error");
    for (QWidget* action : actions())
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    section->setAccessEnabled(false);
    for (QWidget* action : actions())
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(find<QCheckBox>(*section, "agent-access")->isEnabled());
    EXPECT_TRUE(find<QComboBox>(*section, "agent-choice")->isEnabled());
    EXPECT_FALSE(error->isVisibleTo(section.get()));

    section->setAccessEnabled(true);
    section->setConnectionError(QStringLiteral("The channel folder is not private."));
    for (QWidget* action : actions())
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(error->isVisibleTo(section.get()));
    EXPECT_EQ(error->text(), QStringLiteral("The channel folder is not private."));
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// Each copy button puts its text on the system clipboard and reports what it copied.
TEST_F(AgentHandoffSectionTest, CopyButtonsPutTheirTextOnTheClipboard) {
    find<QPushButton>(*section, "mcp-copy-config")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AgentHandoff::configuration(executable()));
    EXPECT_EQ(status(), QStringLiteral("MCP configuration copied. Complete setup in your client."));

    find<QPushButton>(*section, "mcp-copy-prompt")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              AgentHandoff::starterPrompt(QStringLiteral("Quorvel")));
    EXPECT_EQ(status(), QStringLiteral("MCP starter prompt copied."));
}

// Connecting to Cursor opens one URL with the "cursor" scheme. After the bundled server file is
// removed, Connect reports it missing and opens nothing more.
TEST_F(AgentHandoffSectionTest, ConnectShowsTheChosenClientsOutcome) {
    auto* choice = find<QComboBox>(*section, "agent-choice");
    choice->setCurrentText(QStringLiteral("Cursor"));
    find<QPushButton>(*section, "open-agent")->click();
    EXPECT_EQ(status(), QStringLiteral("MCP configuration copied. Open Cursor manually and add "
                                       "the local STDIO server shown below."));
    ASSERT_EQ(workspace.opened.size(), 1U);
    EXPECT_EQ(workspace.opened[0].scheme(), QStringLiteral("cursor"));

    std::filesystem::remove(bundle.server());
    find<QPushButton>(*section, "open-agent")->click();
    EXPECT_EQ(status(), QStringLiteral("The bundled MCP server is missing. Install a release that "
                                       "includes MCP support."));
    EXPECT_EQ(workspace.opened.size(), 1U);
}

TEST_F(AgentHandoffSectionTest, ToggleReportsTheUsersFlip) {
    // Access is turned off before the spy is made, so only the user's click is counted.
    section->setAccessEnabled(false);
    auto* access = find<QCheckBox>(*section, "agent-access");
    EXPECT_FALSE(access->isChecked());
    QSignalSpy toggled(section.get(), &AgentHandoffSection::accessToggled);
    access->click();
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_TRUE(toggled[0][0].toBool());
}

// On a desktop whose opener fails for everything, no client is reported as opened: each Connect
// tells the user how to go on by hand, and the package is named by its path.
TEST(AgentHandoffSectionDesktopTest, AFailingOpenerShowsTheManualTexts) {
    // The fake desktop registers handlers for the two client schemes, zip archives and folders,
    // then is set so that its opener fails.
    FakeDesktopOpeners desktop;
    for (const char* type : {"x-scheme-handler/codex", "x-scheme-handler/cursor", "application/zip",
                             "inode/directory"})
        desktop.handle(type);
    desktop.failOpener(1);
    const HandoffBundle bundle;
    const QString directory = QString::fromStdString(bundle.handoffDirectory());
    // The failing opener always ends; a grace this long hears its status on a loaded machine.
    DesktopWorkspace workspace(std::nullopt, std::chrono::seconds(60));
    AgentHandoffSection section(
        QStringLiteral("Quorvel"),
        AgentHandoffSection::Paths{QString::fromStdString(bundle.executable()), directory},
        workspace);
    section.setAccessEnabled(true);
    // Connect waits for the desktop's answer with the button disabled, and the window goes on.
    const auto connectTo = [&](const char* client) {
        find<QComboBox>(section, "agent-choice")->setCurrentText(QString::fromLatin1(client));
        auto* connect = find<QPushButton>(section, "open-agent");
        connect->click();
        EXPECT_FALSE(connect->isEnabled());
        EXPECT_TRUE(waitUntil([&] { return connect->isEnabled(); }, std::chrono::seconds(60)));
        return find<QLabel>(section, "agent-handoff-status")->text();
    };

    // Each of these clients gets the manual text naming it, since no open is reported as done.
    for (const char* client : {"Codex / ChatGPT desktop", "Cursor", "Capy"})
        EXPECT_EQ(connectTo(client), QStringLiteral("MCP configuration copied. Open %1 manually "
                                                    "and add the local STDIO server shown below.")
                                         .arg(QString::fromLatin1(client)));
    const QString claude = connectTo("Claude Desktop");
    // The Claude package lands in a single new subfolder of the handoff folder, whose name goes
    // into the expected path.
    const QStringList packages =
        QDir(directory).entryList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(packages.size(), 1);
    EXPECT_EQ(claude, QStringLiteral("Extension ready at %1/%2/quorvel.mcpb. In Claude Desktop, "
                                     "open Settings > Desktop app > Extensions > Advanced "
                                     "settings > Install Extension and select this .mcpb file.")
                          .arg(directory, packages[0]));
    // Each link and the package, then the package's folder.
    EXPECT_EQ(desktop.opened().size(), 5U);
}

// Beside its label where the width allows, else on a line of its own: the client's name is
// never cut short (large fonts leave a settings window too narrow for one line).
TEST_F(AgentHandoffSectionTest, TheClientPickerWrapsBelowItsLabelRatherThanBeingCut) {
    // oneLine is the width the section asks for to fit label and picker on one line. The cases go
    // 40 px wider, 8 px narrower, and narrower by half the label's width.
    auto* choice = find<QComboBox>(*section, "agent-choice");
    const QLabel* label = findByTextIn<QLabel>(*section, QStringLiteral("Connect via MCP"));
    ASSERT_NE(label, nullptr);
    const int oneLine = section->sizeHint().width();
    const struct {
        const char* name;
        int width;
        bool wraps;
    } cases[] = {{"wide", oneLine + 40, false},
                 {"a little too narrow", oneLine - 8, true},
                 {"narrow", oneLine - label->sizeHint().width() / 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        section->setFixedWidth(c.width);
        section->show();
        QApplication::processEvents();
        // In every case the picker keeps at least its hinted width and lies inside the section. It
        // counts as wrapped when its top is below the label's vertical middle.
        EXPECT_GE(choice->width(), choice->sizeHint().width());
        const QRect place(choice->mapTo(section.get(), QPoint()), choice->size());
        EXPECT_TRUE(section->rect().contains(place));
        EXPECT_EQ(choice->mapTo(section.get(), QPoint()).y() >
                      label->mapTo(section.get(), QPoint()).y() + label->height() / 2,
                  c.wraps);
    }
}

// Within a settings form the handoff section is drawn as one of the form's own section boxes, in
// the form's colours, before and after the appearance changes.
TEST_F(AgentHandoffSectionTest, IsDrawnAsTheFormsSectionBox) {
    SettingsForm form;
    QWidget* plainBox = form.addSection(QStringLiteral("General"))->parentWidget();
    // Released from the fixture's pointer, leaving its lifetime to the form it is added to.
    AgentHandoffSection* handoff = section.release();
    form.addSectionWidget(handoff);
    form.resize(480, 900);
    // Samples the pixel 6 px in from the left at mid-height, inside the box's fill rather than its
    // edge.
    const auto fill = [](QWidget* box) {
        const QImage image = box->grab().toImage();
        return image.pixelColor(6, image.height() / 2);
    };
    // A light and a dark window colour. Under both, the handoff box must match a plain section box
    // and the canvas colour resolved for the form.
    for (const QColor& window : {QColor(Qt::white), QColor(30, 30, 30)}) {
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, window);
        form.setPalette(palette);
        EXPECT_EQ(fill(handoff->box()), fill(plainBox)) << window.name().toStdString();
        EXPECT_EQ(fill(handoff->box()), MakerPalette::canvas.resolved(form))
            << window.name().toStdString();
    }
}

// The settings view over a real controller: its switch writes the stored setting both ways,
// and a channel that cannot be opened shows its error.
TEST(AgentSettingsViewTest, FollowsAndWritesTheController) {
    const HandoffBundle bundle;
    // Points XDG_DATA_HOME into the bundle's folder while the test runs.
    ScopedEnv dataHome{"XDG_DATA_HOME", bundle.folder().file("data")};
    DefaultsFile defaults{QString::fromStdString(bundle.folder().file("domain.plist"))};
    ZoneStore store{defaults};
    const auto appBundle = TestBundle::make(bundle.folder().path(), {});
    // The updater gets an idle driver, since this test never checks for updates.
    AppUpdater updater{defaults, appBundle, std::make_unique<IdleUpdateDriver>()};
    RecordingAppHost host;
    LoginItemAutostart login{
        QString::fromStdString(bundle.folder().file("autostart/entry.desktop")),
        QString::fromStdString(bundle.folder().file("Quorvel"))};
    TestEnvironment environment{appBundle, login};
    AgentControl control(store, updater, host, environment.environment, std::nullopt);
    control.setEnabled(false);
    AgentSettingsView view(control, appBundle, environment.workspace);

    auto* access = find<QCheckBox>(view, "agent-access");
    EXPECT_FALSE(access->isChecked());
    // A user click enables the controller, and a change made on the controller unchecks the box
    // again.
    access->click();
    EXPECT_TRUE(control.enabled());
    control.setEnabled(false);
    EXPECT_FALSE(access->isChecked());
    // The command shown is the helper inside the app bundle's Contents/Helpers.
    EXPECT_TRUE(find<QLabel>(view, "mcp-command")
                    ->text()
                    .contains(appBundle + QStringLiteral("/Contents/Helpers/quorvel-mcp")));

    control.setEnabled(true);
    // Starting here leaves the controller with an error. The view shows the same text and disables
    // Connect.
    control.start();
    ASSERT_TRUE(control.error().has_value());
    EXPECT_EQ(find<QLabel>(view, "agent-connection-error")->text(), *control.error());
    EXPECT_FALSE(find<QPushButton>(view, "open-agent")->isEnabled());
}

} // namespace
