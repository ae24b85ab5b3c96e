/*
 * Builds the General settings tab as form sections, in the constructor's order: appearance picker,
 * agent settings, startup, updates, about and quit. Each control writes straight to its model: the
 * zone store, the login item state or the updater. Each model's change signals call a show method
 * that copies the model's values back into the controls. The controls therefore show what the
 * model holds rather than what was clicked. An empty quit callback falls back to quitting the
 * application.
 */
#include "SettingsGeneralTab.h"

#include "LoginItemState.h"
#include "Model/ZoneStore.h"
#include "Platform/LoginItem.h"
#include "SettingsVersion.h"
#include "Updates/AppUpdater.h"
#include "Views/AgentSettingsView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The locale's long date without the weekday and with the month's short name: "16 Dec 2026",
// "Dec 16, 2026", "16. Dez. 2026".
QString abbreviatedDateFormat(const QLocale& locale) {
    // Removes the weekday together with the comma or spaces joining it to the rest, on either
    // side: "dddd, d MMMM yyyy" becomes "d MMMM yyyy".
    static const QRegularExpression weekday(QStringLiteral("dddd[,\\s]*|[,\\s]*dddd"));
    QString format = locale.dateFormat(QLocale::LongFormat).remove(weekday);
    // "MMMM" is the full month name and "MMM" the short one, so "d MMMM yyyy" becomes "d MMM
    // yyyy".
    return format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
}

// The locale's short time without seconds: most locales' short time has none, but the C
// locale's (Debian's default) is "HH:mm:ss".
QString shortTimeFormat(const QLocale& locale) {
    // Removes "s" or "ss", with a colon or dot before it, unless a letter follows: "HH:mm:ss"
    // becomes "HH:mm".
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}(?![A-Za-z])"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

QLabel* makeValueLabel() {
    auto* label = new QLabel;
    // Right-aligned and selectable, so values line up at the row's end and can be copied.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

SettingsGeneralTab::SettingsGeneralTab(ZoneStore& store, AppUpdater& updates, AgentControl& agents,
                                       LoginItemState& login, const Environment& environment,
                                       std::function<void()> quit, QWidget* parent)
    : SettingsForm(parent), m_store(store), m_updates(updates), m_agents(agents), m_login(login),
      m_environment(environment),
      m_quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); }) {
    buildAppearanceSection();
    buildAgentSection();
    buildStartupSection();
    buildUpdatesSection();
    buildAboutSection();
    buildQuitSection();
}

QString SettingsGeneralTab::lastCheckedText(const QDateTime& date, const QLocale& locale) {
    // Converts to local time first, so a stored UTC time shows on the user's clock. A typical
    // combined format is "d MMM yyyy, HH:mm".
    return locale.toString(date.toLocalTime(), abbreviatedDateFormat(locale) +
                                                   QStringLiteral(", ") + shortTimeFormat(locale));
}

void SettingsGeneralTab::buildAppearanceSection() {
    QFormLayout* section = addSection(tr("Appearance"));
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("app-appearance"));
    picker->setAccessibleName(tr("Appearance"));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_appearance = new QButtonGroup(picker);
    // Each segment's button id is its case's integer value, which idClicked hands back. The lambda
    // then looks the case up by that id in allCases(). This relies on allCases() listing the cases
    // in the order of their values, starting at zero.
    for (AppAppearance appearance : AppAppearance::allCases()) {
        auto* segment = new QPushButton(appearance.rawValue());
        segment->setCheckable(true);
        m_appearance->addButton(segment, static_cast<int>(AppAppearance::Case(appearance)));
        segments->addWidget(segment);
    }
    connect(m_appearance, &QButtonGroup::idClicked, this,
            [this](int id) { m_store.setAppearance(AppAppearance::allCases().at(id)); });
    connect(&m_store, &ZoneStore::appearanceChanged, this, &SettingsGeneralTab::showAppearance);
    // Called once so the picker shows the stored appearance before any change signal.
    showAppearance();
    section->addRow(tr("Appearance"), picker);
    addNote(section,
            tr("System follows this computer. Light and Dark apply to Quorvel’s windows."));
}

void SettingsGeneralTab::buildAgentSection() {
    addSectionWidget(
        new AgentSettingsView(m_agents, m_environment.bundlePath, m_environment.workspace));
}

void SettingsGeneralTab::buildStartupSection() {
    // The layout is kept so showLoginState can show and hide this section's rows.
    QFormLayout* section = m_startupSection = addSection(tr("Startup"));
    m_launchAtLogin = new QCheckBox(tr("Launch at login"));
    // clicked, not toggled: only the user's flip changes the login item. The box then shows the
    // status read afterwards even when nothing changed: a flip the system refused springs back.
    connect(m_launchAtLogin, &QCheckBox::clicked, this, [this](bool on) {
        m_login.setLaunchAtLogin(on);
        showLoginState();
    });
    section->addRow(m_launchAtLogin);
    m_approvalNote = addNote(section, tr("Allow Quorvel in the desktop’s autostart settings to "
                                         "finish enabling launch at login."));
    auto* openAutostart = new QPushButton(tr("Open Autostart Folder…"));
    connect(openAutostart, &QPushButton::clicked, this,
            [this] { m_environment.loginItem.openFolder(m_environment.workspace); });
    section->addRow(openAutostart);
    m_launchError = new QLabel;
    section->addRow(m_launchError);
    // The failure tag lets the form's palette handler recolour this label too.
    markFailure(m_launchError);
    connect(&m_login, &LoginItemState::statusChanged, this, &SettingsGeneralTab::showLoginState);
    connect(&m_login, &LoginItemState::launchErrorChanged, this,
            &SettingsGeneralTab::showLoginState);
    // Called after all rows exist, since it shows and hides rows by their widgets.
    showLoginState();
}

void SettingsGeneralTab::buildUpdatesSection() {
    // Stored before addUpdateSwitch runs, because that method adds its box to this layout through
    // the member.
    QFormLayout* section = m_updatesSection = addSection(tr("Updates"));
    m_automaticChecks = addUpdateSwitch(
        tr("Automatically check for updates"), QStringLiteral("automatic-update-checks"),
        [this](bool on) { m_updates.setAutomaticallyChecksForUpdates(on); });
    m_automaticDownloads =
        addUpdateSwitch(tr("Automatically download and install updates"),
                        QStringLiteral("automatic-update-downloads"),
                        [this](bool on) { m_updates.setAutomaticallyDownloadsUpdates(on); });
    m_checkForUpdates = new QPushButton(tr("Check for Updates…"));
    m_checkForUpdates->setObjectName(QStringLiteral("settings-check-updates"));
    connect(m_checkForUpdates, &QPushButton::clicked, &m_updates, &AppUpdater::checkForUpdates);
    section->addRow(m_checkForUpdates);
    m_lastChecked = makeValueLabel();
    section->addRow(tr("Last checked"), m_lastChecked);
    // An empty note; showUpdateState sets its text and row visibility from the updater's startup
    // error.
    m_startupError = addNote(section, {});
    addNote(section, tr("Updates are signed and verified before installation. Automatic "
                        "installation is optional."));
    // All six signals lead to the same full refresh, so any updater change redraws every control
    // in the section.
    for (auto changed :
         {&AppUpdater::canCheckForUpdatesChanged, &AppUpdater::automaticallyChecksForUpdatesChanged,
          &AppUpdater::automaticallyDownloadsUpdatesChanged,
          &AppUpdater::allowsAutomaticUpdatesChanged, &AppUpdater::lastUpdateCheckDateChanged,
          &AppUpdater::startupErrorChanged})
        connect(&m_updates, changed, this, &SettingsGeneralTab::showUpdateState);
    showUpdateState();
}

QCheckBox* SettingsGeneralTab::addUpdateSwitch(const QString& title, const QString& name,
                                               std::function<void(bool)> flip) {
    auto* box = new QCheckBox(title);
    box->setObjectName(name);
    // The updater owns the switch; the box shows its published value again after the call,
    // so a flip that changed nothing springs back.
    connect(box, &QCheckBox::clicked, this, [this, flip = std::move(flip)](bool on) {
        flip(on);
        showUpdateState();
    });
    m_updatesSection->addRow(box);
    return box;
}

void SettingsGeneralTab::buildAboutSection() {
    QFormLayout* section = addSection(tr("About Quorvel"));
    QLabel* version = makeValueLabel();
    version->setText(SettingsVersion::ofBundle(m_environment.bundlePath));
    section->addRow(tr("Version"), version);
    auto* summary = new QLabel(tr("A small, native home for the people and places on your clock."));
    summary->setWordWrap(true);
    section->addRow(summary);
    addNote(section,
            tr("Your cities and preferences stay on this computer. Use location asks the system "
               "for a one-time location and resolves the city and time zone on this computer; "
               "coordinates are not saved. Update checks contact our download service without "
               "sending your cities."));
}

void SettingsGeneralTab::buildQuitSection() {
    QFormLayout* section = addSection();
    auto* quit = new QPushButton(tr("Quit Quorvel"));
    connect(quit, &QPushButton::clicked, this, [this] { m_quit(); });
    section->addRow(quit);
}

void SettingsGeneralTab::showAppearance() {
    // Looks the button up by the same integer id used when the segments were built. Checking one
    // button of the exclusive group unchecks the others.
    m_appearance->button(static_cast<int>(AppAppearance::Case(m_store.appearance())))
        ->setChecked(true);
}

// Rows come and go through the form, not by hiding their widgets: a form that keeps a hidden
// widget's row lays a wrapping note out too tall and squeezes the rows around it.
void SettingsGeneralTab::showLoginState() {
    // The box shows on both when the item is enabled and when it awaits approval. The approval
    // note row appears only in the latter case.
    m_launchAtLogin->setChecked(m_login.launchesAtLogin());
    m_startupSection->setRowVisible(m_approvalNote,
                                    m_login.status() == LoginItem::Status::requiresApproval);
    // An empty optional clears the text and hides the row.
    m_launchError->setText(m_login.launchError().value_or(QString()));
    m_startupSection->setRowVisible(m_launchError, m_login.launchError().has_value());
}

void SettingsGeneralTab::showUpdateState() {
    m_automaticChecks->setChecked(m_updates.automaticallyChecksForUpdates());
    m_automaticDownloads->setChecked(m_updates.automaticallyDownloadsUpdates());
    // The download switch keeps its checked value but cannot be flipped while the updater does not
    // allow automatic updates.
    m_automaticDownloads->setEnabled(m_updates.allowsAutomaticUpdates());
    m_checkForUpdates->setEnabled(m_updates.canCheckForUpdates());
    const auto& lastCheck = m_updates.lastUpdateCheckDate();
    // With no check yet, the row is hidden rather than showing an empty value.
    m_lastChecked->setText(lastCheck ? lastCheckedText(*lastCheck) : QString());
    m_updatesSection->setRowVisible(m_lastChecked, lastCheck.has_value());
    m_startupError->setText(m_updates.startupError().value_or(QString()));
    m_updatesSection->setRowVisible(m_startupError, m_updates.startupError().has_value());
}
