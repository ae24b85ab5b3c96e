#include "AppUpdater.h"

#include "AgentShared/AgentCommand.h"
#include "AgentShared/AgentJSON.h"
#include "UpdateKit/Updater.h"
#include "support/AgentUpdateDriver.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace {

// True when the vector has exactly `length` words and starts with `words`.
bool hasForm(const std::vector<std::string>& arguments,
             std::initializer_list<std::string_view> words, std::size_t length) {
    return arguments.size() == length && std::equal(words.begin(), words.end(), arguments.begin());
}

bool isCommand(const std::vector<std::string>& arguments,
               std::initializer_list<std::string_view> words) {
    return hasForm(arguments, words, words.size());
}

} // namespace

AppUpdater::AppUpdater(Defaults& defaults, const QString& bundlePath, QObject* parent)
    : QObject(parent), m_agentDriver(std::make_unique<AgentUpdateDriver>(bundlePath)),
      m_updater(
          std::make_unique<UpdateKit::Updater>(bundlePath, bundlePath, *m_agentDriver, defaults)) {
    bindUpdaterState();
    start();
}

AppUpdater::~AppUpdater() = default;

void AppUpdater::bindUpdaterState() {
    using UpdateKit::Updater;
    // Each copy takes the updater's value now and then every change the updater reports.
    const auto bind = [this](auto updaterChanged, auto read, auto& copy, auto copyChanged) {
        const auto deliver = [this, read, &copy, copyChanged] {
            const auto value = (m_updater.get()->*read)();
            if (value == copy)
                return;
            copy = value;
            emit(this->*copyChanged)();
        };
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
    if (m_startupError)
        status["message"] = m_startupError->toStdString();
    return status;
}

std::optional<AgentResponse>
AppUpdater::executeAgentUpdateCommand(const std::vector<std::string>& arguments) {
    if (isCommand(arguments, {"updates", "status"}))
        return statusAnswer();
    if (isCommand(arguments, {"updates", "check"}) ||
        isCommand(arguments, {"app", "check-updates"}))
        return checkCommand();
    if (hasForm(arguments, {"updates", "install"}, 3) || hasForm(arguments, {"app", "update"}, 3))
        return installCommand(arguments[2]);
    if (isCommand(arguments, {"updates", "dismiss"}))
        return m_agentDriver->dismissResult()
                   ? statusAnswer()
                   : AgentCommand::failure("No update result dialog is open.");
    if (isCommand(arguments, {"updates", "cancel"}))
        return m_agentDriver->cancel()
                   ? statusAnswer()
                   : AgentCommand::failure("No cancellable update is in progress.");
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

AgentResponse AppUpdater::statusAnswer(nlohmann::json extra) const {
    nlohmann::json answer = agentStatus();
    answer.update(extra);
    return AgentResponse{true, AgentJSON::serializeOrEmptyObject(answer)};
}
