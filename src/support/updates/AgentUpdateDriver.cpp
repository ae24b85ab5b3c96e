/*
 * Wraps the standard update interface so an agent can read and drive it. Each show override
 * records a phase string, the offered version and message, and holds the pending reply or
 * cancellation callback before forwarding to StandardUserDriver. status reports these as JSON, and
 * install, cancel and dismissResult act on whichever callback or window the current phase holds.
 * Replies are taken out of their holder with std::exchange, so each runs at most once whether the
 * agent or the window answers first. Agent actions run on a short timer so the command's answer is
 * written before the interface moves on.
 */
#include "AgentUpdateDriver.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <utility>

using UpdateKit::UpdateChoice;

namespace {
// The pause between an agent's accepted action and its effect, so that the command's answer is
// written before the update interface moves on.
constexpr int actionDelayMs = 300;

// Maps an install choice to the phase that follows it, and every other choice to dismissed.
QString installedOrDismissed(UpdateChoice choice, const char* installedPhase) {
    return QString::fromLatin1(choice == UpdateChoice::install ? installedPhase : "dismissed");
}
} // namespace

AgentUpdateDriver::AgentUpdateDriver(const QString& hostBundlePath, Workspace& workspace,
                                     QObject* parent)
    : StandardUserDriver(hostBundlePath, workspace, parent), m_phase(QStringLiteral("idle")) {}

// can-install holds while a prompt reply is pending or, in the ready phase, an enabled install
// button shows. can-cancel holds while any callback is held, and can-dismiss while a result window
// is captured. A missing version or message reports as an empty string.
nlohmann::json AgentUpdateDriver::status() const {
    return {
        {"phase", m_phase.toStdString()},
        {"version", m_version.value_or(QString()).toStdString()},
        {"message", m_message.value_or(QString()).toStdString()},
        {"can-install", m_choice != nullptr || readyButton() != nullptr},
        {"can-cancel", m_cancellation != nullptr || m_choice != nullptr},
        {"can-dismiss", !m_resultWindow.isNull()},
    };
}

bool AgentUpdateDriver::install(const QString& version) {
    // The version must match the one offered; an unset version never equals a given string.
    if (m_version != version)
        return false;
    // In the ready phase the visible button is clicked, so the standard window's own reply runs;
    // otherwise the pending prompt reply is used.
    if (QPushButton* button = readyButton())
        return installReadyUpdate(version, button);
    return installFromPrompt(version);
}

bool AgentUpdateDriver::installReadyUpdate(const QString& version, QPushButton* button) {
    // After the delay everything is checked again, because the phase or version may have changed
    // and QPointer turns null if the button is gone.
    QTimer::singleShot(actionDelayMs, this, [this, version, button = QPointer(button)] {
        if (m_phase == QLatin1String("ready") && m_version == version && button)
            button->click();
    });
    return true;
}

QPushButton* AgentUpdateDriver::readyButton() const {
    if (m_phase != QLatin1String("ready"))
        return nullptr;
    const QString name = QLatin1String(installAndRelaunchButtonName);
    // Only visible top-level windows are searched, and the first enabled button with the
    // install-and-relaunch object name wins.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // findChildren walks the tree depth-first, in order, as the search should.
        for (QPushButton* button : window->findChildren<QPushButton*>(name)) {
            if (button->isEnabled())
                return button;
        }
    }
    return nullptr;
}

bool AgentUpdateDriver::installFromPrompt(const QString& version) {
    if (!m_choice || !m_choice->handler)
        return false;
    // The handler is taken out first, so the window's wrapper finds the shared box empty and does
    // nothing if it fires later.
    Reply handler = std::exchange(m_choice->handler, nullptr);
    const bool wasReady = m_phase == QLatin1String("ready");
    m_choice.reset();
    m_cancellation = nullptr;
    // Remembered so that when this version reaches ready, showReadyToInstallAndRelaunch installs
    // it without asking. The phase becomes installing if the prompt came from the ready phase,
    // otherwise downloading.
    m_automaticInstallVersion = version;
    // The qualified call closes the window without running this class's override, which would
    // clear the remembered version and set the phase to dismissed.
    StandardUserDriver::dismissUpdateInstallation();
    setPhase(QString::fromLatin1(wasReady ? "installing" : "downloading"));
    QTimer::singleShot(actionDelayMs, this, [handler] { handler(UpdateChoice::install); });
    return true;
}

bool AgentUpdateDriver::cancel() {
    // A pending prompt takes precedence and is answered with dismiss; the cancellation callback
    // runs only when there is no prompt, though it is cleared in both cases.
    Reply handler = m_choice ? std::exchange(m_choice->handler, nullptr) : nullptr;
    if (!handler && !m_cancellation)
        return false;
    m_choice.reset();
    const Cancellation cancellation = std::exchange(m_cancellation, nullptr);
    m_automaticInstallVersion.reset();
    setPhase(QStringLiteral("cancelled"));
    StandardUserDriver::dismissUpdateInstallation();
    if (handler)
        handler(UpdateChoice::dismiss);
    else
        cancellation();
    return true;
}

bool AgentUpdateDriver::dismissResult() {
    // Only a no-update or failed result can be dismissed, and only while its window is the active
    // modal widget.
    if (m_phase != QLatin1String("no-update") && m_phase != QLatin1String("failed"))
        return false;
    if (!m_resultWindow || QApplication::activeModalWidget() != m_resultWindow)
        return false;
    // The code of an alert's first button: the framework's step sees its alert answered.
    if (auto* dialog = qobject_cast<QDialog*>(m_resultWindow.data()))
        dialog->done(1000);
    else
        m_resultWindow->close();
    return true;
}

void AgentUpdateDriver::showUserInitiatedUpdateCheck(Cancellation cancellation) {
    // A new check clears the previous version, message and accepted version, and keeps the check's
    // cancellation for cancel and status.
    setPhase(QStringLiteral("checking"));
    m_version.reset();
    m_message.reset();
    m_automaticInstallVersion.reset();
    m_cancellation = cancellation;
    StandardUserDriver::showUserInitiatedUpdateCheck(std::move(cancellation));
}

void AgentUpdateDriver::showUpdateFound(const UpdateKit::AppcastItem& item,
                                        const UpdateKit::UserUpdateState& state, Reply reply) {
    setPhase(QStringLiteral("available"));
    m_version = item.versionString;
    m_cancellation = nullptr;
    // The reply sits in a shared box held by both m_choice and the wrapper passed to the window;
    // whichever side takes the handler first answers, and the other finds it empty.
    const auto box = std::make_shared<UpdateChoiceBox>(UpdateChoiceBox{std::move(reply)});
    // An information-only update sets no m_choice, so an agent cannot install it, yet the window's
    // own answer still reaches the reply.
    m_choice = item.isInformationOnlyUpdate ? nullptr : box;
    const QPointer<AgentUpdateDriver> self(this);
    StandardUserDriver::showUpdateFound(item, state, [box, self](UpdateChoice choice) {
        const Reply handler = std::exchange(box->handler, nullptr);
        if (!handler)
            return;
        // The driver may be gone when the window answers; its state is then skipped but the reply
        // is still called.
        if (self) {
            self->m_choice.reset();
            self->setPhase(installedOrDismissed(choice, "downloading"));
        }
        handler(choice);
    });
}

void AgentUpdateDriver::showUpdateNotFound(const UpdateKit::UpdateError& error,
                                           Acknowledgement acknowledgement) {
    recordResult(QStringLiteral("no-update"), error);
    StandardUserDriver::showUpdateNotFound(error, std::move(acknowledgement));
    // The base call runs the alert's modal loop; once it returns, the alert is gone, so the
    // captured pointer is cleared.
    m_resultWindow.clear();
}

void AgentUpdateDriver::showUpdaterError(const UpdateKit::UpdateError& error,
                                         Acknowledgement acknowledgement) {
    recordResult(QStringLiteral("failed"), error);
    StandardUserDriver::showUpdaterError(error, std::move(acknowledgement));
    m_resultWindow.clear();
}

void AgentUpdateDriver::recordResult(const QString& phase, const UpdateKit::UpdateError& error) {
    setPhase(phase);
    m_message = error.description;
    // The capture is queued last, after the phase is set and the pending callbacks are dropped,
    // and it fires once the alert's modal loop is running.
    clearPending();
    captureResultWindow();
}

void AgentUpdateDriver::captureResultWindow() {
    // Runs inside the alert's modal loop, which keeps serving queued calls.
    const QPointer<AgentUpdateDriver> self(this);
    // Read now, activeModalWidget would not yet be the alert, since the base call that opens it
    // runs afterwards; the zero timer reads it once the alert is open.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_resultWindow = QApplication::activeModalWidget();
    });
}

void AgentUpdateDriver::showDownloadInitiated(Cancellation cancellation) {
    setPhase(QStringLiteral("downloading"));
    m_choice.reset();
    m_cancellation = cancellation;
    StandardUserDriver::showDownloadInitiated(std::move(cancellation));
}

void AgentUpdateDriver::showDownloadDidStartExtractingUpdate() {
    setPhase(QStringLiteral("extracting"));
    // The download's cancel callback stops the unpacking too, so it stays.
    StandardUserDriver::showDownloadDidStartExtractingUpdate();
}

void AgentUpdateDriver::showReadyToInstallAndRelaunch(Reply reply) {
    setPhase(QStringLiteral("ready"));
    m_choice.reset();
    // The unpacking is over: the download's cancel callback has nothing left to stop.
    m_cancellation = nullptr;
    // Both optionals must hold the same version, so an unset offered version never takes the
    // automatic path.
    if (m_version && m_version == m_automaticInstallVersion) {
        // An agent already accepted this version: install without showing the ready window.
        setPhase(QStringLiteral("installing"));
        // The reply is answered after the delay and the standard ready window never opens.
        QTimer::singleShot(actionDelayMs, this,
                           [reply = std::move(reply)] { reply(UpdateChoice::install); });
        return;
    }
    const QPointer<AgentUpdateDriver> self(this);
    StandardUserDriver::showReadyToInstallAndRelaunch(
        [self, reply = std::move(reply)](UpdateChoice choice) {
            if (self)
                self->setPhase(installedOrDismissed(choice, "installing"));
            reply(choice);
        });
}

void AgentUpdateDriver::dismissUpdateInstallation() {
    clearPending();
    // Only phases still waiting on the user turn into dismissed; others, such as downloading,
    // cancelled or failed, keep their value.
    if (m_phase == QLatin1String("checking") || m_phase == QLatin1String("available") ||
        m_phase == QLatin1String("ready"))
        setPhase(QStringLiteral("dismissed"));
    StandardUserDriver::dismissUpdateInstallation();
}

void AgentUpdateDriver::backgroundSessionStarted(Cancellation cancellation) {
    // Nothing is shown and the phase stays, but an agent can stop it as it stops a check.
    m_cancellation = std::move(cancellation);
}

void AgentUpdateDriver::backgroundSessionEnded() {
    // Once the session ends, its cancel callback no longer applies, so cancel reports nothing to
    // stop.
    m_cancellation = nullptr;
}

// Drops this driver's callbacks and the accepted version. A shared reply box lives on in the
// window's wrapper, so a later answer there still reaches the reply.
void AgentUpdateDriver::clearPending() {
    m_choice.reset();
    m_cancellation = nullptr;
    m_automaticInstallVersion.reset();
}
