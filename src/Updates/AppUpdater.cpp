/*
 * Wraps one Updater over the host bundle. The constructor builds it on the agent driver's user
 * driver, mirrors five of its properties into local copies and starts it, keeping any start error
 * as text. Changes flow from the updater's signals into the copies and out as this object's own
 * signals, but only when a value actually differs. Agent commands are matched by their word form
 * and answered with the driver's status JSON, plus can-check, the startup error and any fields the
 * command adds.
 */
#include "AppUpdater.h"

#include "AgentShared/AgentCommand.h"
#include "AgentShared/AgentJSON.h"
#include "AgentShared/CommandForm.h"
#include "AgentUpdateControls.h"
#include "UpdateKit/Updater.h"

#include <nlohmann/json.hpp>

// m_agentDriver is declared before m_updater, so it is built first and userDriver() is valid in
// m_updater's initializer. In reverse, m_updater is destroyed first, before the driver it was
// given.
AppUpdater::AppUpdater(Defaults& defaults, const QString& bundlePath,
                       std::unique_ptr<AgentUpdateControls> driver, QObject* parent)
    : QObject(parent), m_agentDriver(std::move(driver)),
      m_updater(std::make_unique<UpdateKit::Updater>(bundlePath, bundlePath,
                                                     m_agentDriver->userDriver(), defaults)) {
    // Bound before start, so changes the updater reports while starting already reach the copies.
    bindUpdaterState();
    start();
}

AppUpdater::~AppUpdater() = default;

void AppUpdater::bindUpdaterState() {
    using UpdateKit::Updater;
    // Each copy takes the updater's value now and then every change the updater reports.
    const auto bind = [this](auto updaterChanged, auto read, auto& copy, auto copyChanged) {
        const auto deliver = [this, read, &copy, copyChanged] {
            // read is a pointer to an Updater getter, called on the live updater each time the
            // signal fires.
            const auto value = (m_updater.get()->*read)();
            // An unchanged value emits nothing; repeated updater signals with the same value stay
            // silent here.
            if (value == copy)
                return;
            copy = value;
            emit(this->*copyChanged)();
        };
        // The copies start as false or empty, so this first delivery emits a change only where the
        // updater's current value differs from that.
        deliver();
        connect(m_updater.get(), updaterChanged, this, deliver);
    };
    bind(&Updater::canCheckForUpdatesChanged, &Updater::canCheckForUpdates, m_canCheckForUpdates,
         &AppUpdater::canCheckForUpdatesChanged);
    bind(&Updater::automaticallyChecksForUpdatesChanged, &Updater::automaticallyChecksForUpdates,
         m_automaticallyChecksForUpdates, &AppUpdater::automaticallyChecksForUpdatesChanged);
    bind(&Updater::allowsAutomaticUpdatesChanged, &Updater::allowsAutomaticUpdates,
         m_allowsAutomaticUpdates, &AppUpdater::allowsAutomaticUpdatesChanged);
    bind(&Updater::automaticallyDownloadsUpdatesChanged, &Updater::automaticallyDownloadsUpdates,
         m_automaticallyDownloadsUpdates, &AppUpdater::automaticallyDownloadsUpdatesChanged);
    bind(&Updater::lastUpdateCheckDateChanged, &Updater::lastUpdateCheckDate, m_lastUpdateCheckDate,
         &AppUpdater::lastUpdateCheckDateChanged);
}

void AppUpdater::start() {
    const auto error = m_updater->start();
    if (!error)
        return;
    m_startupError = tr("Updates are unavailable: ") + error->description;
    emit startupErrorChanged();
}

void AppUpdater::checkForUpdates() {
    // Ignored while the copy says no check is possible, for example while a session is already
    // running or the updater failed to start.
    if (m_canCheckForUpdates)
        m_updater->checkForUpdates();
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool value) {
    m_updater->setAutomaticallyChecksForUpdates(value);
}

void AppUpdater::setAutomaticallyDownloadsUpdates(bool value) {
    m_updater->setAutomaticallyDownloadsUpdates(value);
}

nlohmann::json AppUpdater::agentStatus() const {
    nlohmann::json status = m_agentDriver->status();
    status["can-check"] = m_canCheckForUpdates;
    // A startup error replaces whatever message the driver reported.
    if (m_startupError)
        status["message"] = m_startupError->toStdString();
    return status;
}

std::optional<AgentResponse>
AppUpdater::executeAgentUpdateCommand(const std::vector<std::string>& arguments) {
    if (CommandForm::isExactly(arguments, {"updates", "status"}))
        return statusAnswer();
    if (CommandForm::isExactly(arguments, {"updates", "check"}) ||
        CommandForm::isExactly(arguments, {"app", "check-updates"}))
        return checkCommand();
    // arguments[2] is the word after the two command words and is taken as the version; install
    // matches it against the found or ready update.
    if (CommandForm::has(arguments, {"updates", "install"}, 3) ||
        CommandForm::has(arguments, {"app", "update"}, 3))
        return installCommand(arguments[2]);
    if (CommandForm::isExactly(arguments, {"updates", "dismiss"}))
        return m_agentDriver->dismissResult()
                   ? statusAnswer()
                   : AgentCommand::failure("No update result dialog is open.");
    if (CommandForm::isExactly(arguments, {"updates", "cancel"}))
        return m_agentDriver->cancel()
                   ? statusAnswer()
                   : AgentCommand::failure("No cancellable update is in progress.");
    // No value tells the caller that these words are not an update command.
    return std::nullopt;
}

AgentResponse AppUpdater::checkCommand() {
    if (!m_canCheckForUpdates)
        return AgentCommand::failure("Updater is busy or unavailable. Run updates status.");
    checkForUpdates();
    return statusAnswer({{"opened", "update-check"}});
}

AgentResponse AppUpdater::installCommand(const std::string& version) {
    if (!m_agentDriver->install(QString::fromStdString(version)))
        return AgentCommand::failure(
            "No installable update matches that version. Run updates check, then updates status.");
    return statusAnswer({{"accepted", true}, {"requested-version", version}});
}

AgentResponse AppUpdater::statusAnswer() const {
    return statusAnswer(nlohmann::json::object());
}

AgentResponse AppUpdater::statusAnswer(nlohmann::json extra) const {
    nlohmann::json answer = agentStatus();
    // Keys of extra are merged over the status; a key present in both takes extra's value. For
    // example, check adds "opened": "update-check" beside "phase" and "can-check".
    answer.update(extra);
    return AgentResponse{true, AgentJSON::serializeOrEmptyObject(answer)};
}
