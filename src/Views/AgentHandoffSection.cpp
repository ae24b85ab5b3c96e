/*
 * Lays out the AI connections settings section and keeps its controls in step with three pieces of
 * state: whether access is allowed, whether the connection reports an error, and whether a Connect
 * is waiting for an answer. updateAvailability turns that state into the checkbox, the Connect
 * button and the copy buttons, and the setters and the Connect flow each end by calling it.
 * Connect and the copy buttons hand their work to AgentHandoff. The caption below the rows then
 * shows the outcome, or the text of a thrown AgentHandoff::Error.
 */
#include "AgentHandoffSection.h"

#include "support/handoff/AgentHandoff.h"
#include "support/theme/MakerPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two points below the given font, e.g. 13 pt becomes 11 pt; used for the captions and the server
// command.
QFont captionFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() - 2);
    return font;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Captions wrap and show their text as plain text, so an error description is not read as markup.
QLabel* makeCaption(const QString& text, const QColor& color) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(captionFont(label->font()));
    setTextColor(label, color);
    return label;
}

} // namespace

AgentHandoffSection::AgentHandoffSection(const QString& appName, Paths paths, Workspace& workspace,
                                         QWidget* parent)
    : SettingsSection(tr("AI connections"), parent), m_appName(appName), m_paths(std::move(paths)),
      m_workspace(workspace) {
    auto* rows = new QVBoxLayout;
    rows->addWidget(makeConnectRow());
    m_access = new QCheckBox(tr("Allow MCP control"));
    m_access->setObjectName(QStringLiteral("agent-access"));
    connect(m_access, &QCheckBox::clicked, this, &AgentHandoffSection::accessToggled);
    rows->addWidget(m_access);
    rows->addWidget(makeManualSetup());

    // Both captions stay hidden until they have text: feedback after the first Connect or copy,
    // the error while setConnectionError holds one.
    const QColor secondary = MakerPalette::muted.resolved(*this);
    m_feedback = makeCaption({}, secondary);
    m_feedback->setObjectName(QStringLiteral("agent-handoff-status"));
    m_feedback->hide();
    m_error = makeCaption({}, Qt::red);
    m_error->setObjectName(QStringLiteral("agent-connection-error"));
    m_error->hide();

    setRows(rows);
    addBelow(m_feedback);
    addBelow(m_error);
    // Must run after makeManualSetup has built m_copyRow, which it enables; it also sets the
    // checkbox from the initial false access state.
    updateAvailability();
}

QWidget* AgentHandoffSection::makeConnectRow() {
    auto* row = new QWidget;
    auto* form = new QFormLayout(row);
    form->setContentsMargins(0, 0, 0, 0);
    // With large fonts the client's name and Connect go on a line of their own below the label
    // rather than cut the name short.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* choice = new QWidget;
    auto* layout = new QHBoxLayout(choice);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    m_agent = new QComboBox;
    m_agent->setObjectName(QStringLiteral("agent-choice"));
    m_agent->setAccessibleName(tr("Agent"));
    m_agent->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Items follow allCases() order, which connectAgent relies on when it maps the current index
    // back to a client.
    for (LocalAgent agent : LocalAgent::allCases())
        m_agent->addItem(agent.rawValue());
    layout->addWidget(m_agent, 0, Qt::AlignVCenter);
    m_connect = new QPushButton(tr("Connect"));
    m_connect->setObjectName(QStringLiteral("open-agent"));
    connect(m_connect, &QPushButton::clicked, this, &AgentHandoffSection::connectAgent);
    layout->addWidget(m_connect, 0, Qt::AlignVCenter);
    form->addRow(tr("Connect via MCP"), choice);
    return row;
}

QWidget* AgentHandoffSection::makeManualSetup() {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* disclosure = new QToolButton;
    disclosure->setObjectName(QStringLiteral("manual-setup"));
    disclosure->setText(tr("Manual setup"));
    disclosure->setCheckable(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    disclosure->setAutoRaise(true);
    layout->addWidget(disclosure);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("manual-setup-content"));
    auto* rows = new QFormLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addRow(tr("Transport"), new QLabel(QStringLiteral("STDIO")));
    // Shows the server command built from the helper path; the mouse can select it for copying by
    // hand.
    auto* command = new QLabel(AgentHandoff::serverPath(m_paths.executable));
    command->setObjectName(QStringLiteral("mcp-command"));
    command->setTextFormat(Qt::PlainText);
    command->setWordWrap(true);
    command->setFont(captionFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addRow(command);
    rows->addRow(makeCopyRow());
    m_note = makeCaption(tr("Runs locally on this computer. No port, API key or separate runtime. "
                            "ChatGPT web requires a separate remote connection or secure tunnel."),
                         MakerPalette::muted.resolved(*this));
    rows->addRow(m_note);
    content->hide();
    layout->addWidget(content);
    // The content widget is the receiver, so the connection ends with it; a toggle only swaps the
    // arrow and the content's visibility.
    connect(disclosure, &QToolButton::toggled, content, [disclosure, content](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    return group;
}

QWidget* AgentHandoffSection::makeCopyRow() {
    m_copyRow = new QWidget;
    auto* layout = new QHBoxLayout(m_copyRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* copyConfiguration = new QPushButton(tr("Copy configuration"));
    copyConfiguration->setObjectName(QStringLiteral("mcp-copy-config"));
    connect(copyConfiguration, &QPushButton::clicked, this, [this] {
        copyText(AgentHandoff::configuration(m_paths.executable),
                 tr("MCP configuration copied. Complete setup in your client."));
    });
    layout->addWidget(copyConfiguration);
    auto* copyPrompt = new QPushButton(tr("Copy starter prompt"));
    copyPrompt->setObjectName(QStringLiteral("mcp-copy-prompt"));
    connect(copyPrompt, &QPushButton::clicked, this, [this] {
        copyText(AgentHandoff::starterPrompt(m_appName), tr("MCP starter prompt copied."));
    });
    layout->addWidget(copyPrompt);
    layout->addStretch();
    return m_copyRow;
}

void AgentHandoffSection::setAccessEnabled(bool enabled) {
    m_accessEnabled = enabled;
    updateAvailability();
}

// An empty optional clears and hides the error label. Any value, even an empty string, shows it
// and disables Connect and copying.
void AgentHandoffSection::setConnectionError(const std::optional<QString>& error) {
    m_connectionError = error;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    updateAvailability();
}

void AgentHandoffSection::connectAgent() {
    // The index matches allCases() because the combo box was filled in that order.
    const LocalAgent agent = LocalAgent::allCases().at(m_agent->currentIndex());
    // One Connect at a time: the button waits until the desktop has answered.
    m_connecting = true;
    updateAvailability();
    // QPointer guards against an answer arriving after the section is destroyed, in which case it
    // is dropped. Otherwise the answer re-enables Connect and shows its text.
    const auto answered = [section = QPointer<AgentHandoffSection>(this)](const QString& text) {
        if (!section)
            return;
        section->m_connecting = false;
        section->updateAvailability();
        section->showFeedback(text);
    };
    try {
        AgentHandoff::connect(agent, m_appName, m_paths.executable, m_paths.directory, m_workspace,
                              answered);
    } catch (const AgentHandoff::Error& error) {
        answered(error.localizedDescription());
    }
}

// Success and a thrown error both end in the feedback caption; copying sets no busy state.
void AgentHandoffSection::copyText(const QString& text, const QString& success) {
    try {
        AgentHandoff::copy(text);
        showFeedback(success);
    } catch (const AgentHandoff::Error& error) {
        showFeedback(error.localizedDescription());
    }
}

void AgentHandoffSection::showFeedback(const QString& text) {
    m_feedback->setText(text);
    m_feedback->show();
}

void AgentHandoffSection::changeEvent(QEvent* event) {
    SettingsSection::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // The secondary texts follow the window's light or dark appearance.
    const QColor secondary = MakerPalette::muted.resolved(*this);
    setTextColor(m_feedback, secondary);
    setTextColor(m_note, secondary);
}

void AgentHandoffSection::updateAvailability() {
    // With access on and no error, usable is true: Connect is enabled unless one is waiting, and
    // the copy row is enabled. An error disables both whatever the switch shows. setChecked keeps
    // the box at the value last given to setAccessEnabled.
    const bool usable = m_accessEnabled && !m_connectionError;
    m_access->setChecked(m_accessEnabled);
    m_connect->setEnabled(usable && !m_connecting);
    m_copyRow->setEnabled(usable);
}
