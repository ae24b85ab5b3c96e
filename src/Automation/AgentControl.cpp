/*
 * Runs the app end of a file-based request channel. start() clears stale request, response and
 * temporary files, writes a connection record with the process id, the resolved app path and a
 * fresh token, then watches the directory. On each change the directory is listed and every file
 * whose name is a UUID with the request extension is served. A request is renamed to its taken
 * name before it is read, checked for the token and the store's access switch, run through the
 * CommandInterpreter, and answered with a response file named after the request's base name.
 */
#include "AgentControl.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentChannelFiles.h"
#include "AgentShared/AgentCommand.h"
#include "AgentShared/AgentConnection.h"
#include "AgentShared/AgentEndpoint.h"
#include "AgentShared/AgentRequest.h"
#include "ChannelDirectory.h"
#include "ChannelWatch.h"
#include "CommandInterpreter.h"
#include "Model/ZoneStore.h"
#include "Platform/ConfigHome.h"
#include "Platform/Environment.h"
#include "Platform/posix/AtomicFile.h"
#include "Platform/posix/UUID.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(channelLog, "quorvel.channel")

std::string resolvedAppPath(const QString& bundle) {
    // canonicalFilePath is empty when the path does not exist, so the bundle path as given is used
    // then.
    const QString resolved = QFileInfo(bundle).canonicalFilePath();
    return (resolved.isEmpty() ? bundle : resolved).toStdString();
}

// Both must hold: the request extension and a base name that parses as a UUID; any other name is
// ignored.
bool isRequestName(std::string_view name) {
    return ChannelDirectory::extension(name) == AgentChannel::requestExtension &&
           Posix::UUID::parse(ChannelDirectory::baseName(name)).has_value();
}

} // namespace

AgentControl::AgentControl(ZoneStore& store, AppUpdater& updates, AppHost& host,
                           const Environment& environment, QObject* parent)
    : AgentControl(store, updates, host, environment, AgentEndpoint::directory(), parent) {}

AgentControl::AgentControl(ZoneStore& store, AppUpdater& updates, AppHost& host,
                           const Environment& environment, std::optional<std::string> directory,
                           QObject* parent)
    : QObject(parent), m_token(AgentConnection::makeToken()),
      m_appPath(resolvedAppPath(environment.bundlePath)), m_directory(std::move(directory)),
      m_store(store), m_interpreter(std::make_unique<CommandInterpreter>(
                          store, updates, host, environment.loginItem, environment.bundlePath)) {
    // Relays the store's switch as this object's own signal, so readers of enabled() also hear
    // changes made elsewhere.
    connect(&store, &ZoneStore::agentAccessEnabledChanged, this, &AgentControl::enabledChanged);
}

AgentControl::~AgentControl() = default;

void AgentControl::start() {
    // A second start() after success does nothing; after a failure m_watch stays null, so start()
    // may be tried again.
    if (m_watch)
        return;
    if (!m_directory) {
        setError(QStringLiteral(
            "Local agent sharing is unavailable. Use a correctly signed Quorvel build."));
        return;
    }
    const ChannelDirectory channel(*m_directory);
    auto watch = std::make_unique<ChannelWatch>(this);
    // The watch begins only after the record is written and is kept only when both steps succeed;
    // otherwise the unique_ptr destroys it on return.
    auto failure = prepareChannel(channel);
    if (!failure)
        failure = watch->start(channel.path());
    if (failure) {
        setError(QStringLiteral("Local agent connection unavailable: ") + *failure);
        return;
    }
    m_watch = watch.release();
    connect(m_watch, &ChannelWatch::changed, this, &AgentControl::receiveRequests);
    // Clears an error left by an earlier failed start.
    setError(std::nullopt);
    // A client that read the new record before the watch began would otherwise wait for the
    // next change of the directory.
    receiveRequests();
}

std::optional<QString> AgentControl::prepareChannel(const ChannelDirectory& channel) const {
    if (auto failure = channel.prepare())
        return failure;
    ChannelDirectory::Failure failure;
    const auto names = channel.list(&failure);
    if (!names)
        return failure;
    // Removes leftovers of an earlier run before the new record appears, so their requests and
    // answers are not picked up by this one.
    for (const auto& name : *names) {
        const auto extension = ChannelDirectory::extension(name);
        if (extension == AgentChannel::requestExtension ||
            extension == AgentChannel::responseExtension ||
            // Both ends publish through a hidden sibling; one a writer left when it died.
            Posix::isReplacementTemporary(name))
            channel.remove(name);
    }
    const AgentConnection connection{1, std::int32_t(::getpid()), m_appPath, m_token};
    const std::string record = connection.encode();
    // An empty encoding counts as a failure, and no record is written.
    if (record.empty())
        return QStringLiteral("The connection record could not be encoded.");
    return channel.writeFile(AgentChannel::connectionFileName, record);
}

void AgentControl::receiveRequests() {
    if (!m_directory)
        return;
    const ChannelDirectory channel(*m_directory);
    // A listing failure is silent here; the next change of the directory brings another try.
    const auto names = channel.list();
    if (!names)
        return;
    const std::string token = m_token;
    for (const auto& name : *names) {
        if (isRequestName(name))
            serveRequest(channel, name, token);
    }
}

void AgentControl::serveRequest(const ChannelDirectory& channel, const std::string& name,
                                const std::string& token) {
    // A request that is not the user's own regular file, is empty or too large, or does not
    // decode, is dropped unanswered.
    std::error_code unread;
    // Opening comes before the rename, so a file that fails the checks is removed under its
    // request name.
    const auto file = AgentChannelFiles::openChecked(channel.filePath(name),
                                                     AgentChannel::maxRequestBytes, unread);
    const std::string taken = AgentChannel::takenRequestName(name);
    // A request that cannot be taken was withdrawn by its client, which knows then that it never
    // runs.
    if (!file.isOpen() || !channel.rename(name, taken)) {
        channel.remove(name);
        return;
    }
    // Reads from the file opened before the rename, with the same size limit.
    const auto bytes = AgentChannelFiles::readChecked(file, AgentChannel::maxRequestBytes, unread);
    const auto request = bytes ? AgentRequest::decode(*bytes) : std::nullopt;
    if (!request) {
        channel.remove(taken);
        return;
    }
    // The command runs before release(), so when release fails the command has already taken
    // effect and only its answer is dropped.
    const std::string response = answer(*request, token).encode();
    // Its client stopped waiting while the command ran, and an answer would only be left behind.
    if (!channel.release(taken) || response.empty())
        return;
    // The response is named from the request's base name, so a client finds its answer by the UUID
    // it chose.
    const std::string responseName = AgentChannel::responseName(ChannelDirectory::baseName(name));
    if (const auto failure = channel.writeFile(responseName, response))
        qCWarning(channelLog, "Agent control: an answer was lost. %s", qUtf8Printable(*failure));
}

AgentResponse AgentControl::answer(const AgentRequest& request, const std::string& token) {
    // The token is checked first, so a client of an earlier run is told to reconnect even while
    // access is off.
    if (request.token != token)
        return AgentCommand::failure("Connection expired. Reconnect to the running app.");
    if (!m_store.agentAccessEnabled())
        return AgentCommand::failure(
            "Local agent access is disabled. Enable it in Settings > General.");
    return execute(request.arguments);
}

AgentResponse AgentControl::execute(const std::vector<std::string>& arguments) {
    return m_interpreter->execute(arguments);
}

void AgentControl::setError(std::optional<QString> error) {
    // Emits only on a real change, including from an error back to none.
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void AgentControl::setSettingsTab(const QString& tab) {
    if (tab == m_settingsTab)
        return;
    // Emits only when the tab differs from the stored one, as setError does.
    m_settingsTab = tab;
    emit settingsTabChanged();
}

bool AgentControl::enabled() const {
    return m_store.agentAccessEnabled();
}

void AgentControl::setEnabled(bool enabled) {
    // Goes through the store; enabledChanged then arrives through the connection made in the
    // constructor.
    m_store.setAgentAccessEnabled(enabled);
}

QString AgentControl::handoffDirectory() const {
    return dataHome() + QStringLiteral("/Quorvel/AgentControl/Conversations");
}
