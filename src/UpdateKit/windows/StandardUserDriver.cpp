/*
 * Shows the updater's steps in one update window and in result alerts, holding at most one pending
 * cancellation and one reply per prompt. Each show step stores the callback it is given and clears
 * the cancellation once a step can no longer be cancelled. The window's buttons come back through
 * answer or cancelRunningStep, which take the callback out before calling it, so each one runs at
 * most once. window() makes the window on first use and tracks it with a QPointer, so a window
 * destroyed elsewhere reads as null. Closing the window by hand dismisses the open prompt or
 * cancels the running step.
 */
#include "StandardUserDriver.h"

#include "Platform/BundleInfo.h"
#include "UpdateWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace UpdateKit {

namespace {
QString appName(const QString& bundlePath) {
    const QString name = BundleInfo::read(bundlePath).text("CFBundleName");
    return name.isEmpty() ? QApplication::applicationName() : name;
}
} // namespace

StandardUserDriver::StandardUserDriver(const QString& hostBundlePath, Workspace& workspace,
                                       QObject* parent)
    : QObject(parent), m_workspace(workspace), m_appName(appName(hostBundlePath)) {}

StandardUserDriver::~StandardUserDriver() {
    // The window is made without a Qt parent, so the driver deletes it; the QPointer yields null
    // if it is already gone, and deleting null does nothing.
    delete m_window.data();
}

QWidget* StandardUserDriver::updateWindow() const {
    return m_window.data();
}

UpdateWindow& StandardUserDriver::window() {
    if (!m_window) {
        m_window = new UpdateWindow(m_appName, m_workspace);
        connect(m_window.data(), &UpdateWindow::closedByUser, this,
                &StandardUserDriver::windowClosed);
        emit windowCreated(m_window.data());
    }
    return *m_window;
}

void StandardUserDriver::showUserInitiatedUpdateCheck(Cancellation cancellation) {
    m_cancellation = std::move(cancellation);
    window().showChecking([this] { cancelRunningStep(); });
}

void StandardUserDriver::showUpdateFound(const AppcastItem& item, const UserUpdateState&,
                                         Reply reply) {
    // The check is over once an update is found. Clearing its cancellation means a later window
    // close falls through to dismissing this prompt and cancels nothing.
    m_cancellation = nullptr;
    m_updateFoundReply = std::move(reply);
    window().showUpdateFound(item, [this](UpdateChoice choice) { answerUpdateFound(choice); });
}

void StandardUserDriver::showUpdateNotFound(const UpdateError& error,
                                            Acknowledgement acknowledgement) {
    showResult(error, false);
    // Runs only after the alert is closed, because showResult blocks in exec until then.
    acknowledgement();
}

void StandardUserDriver::showUpdaterError(const UpdateError& error,
                                          Acknowledgement acknowledgement) {
    showResult(error, true);
    acknowledgement();
}

void StandardUserDriver::showResult(const UpdateError& error, bool isError) {
    m_cancellation = nullptr;
    if (m_window)
        m_window->hide();
    QMessageBox alert(isError ? QMessageBox::Warning : QMessageBox::Information,
                      isError ? tr("Update Error!") : tr("You're up to date!"), error.description,
                      QMessageBox::Ok);
    alert.setObjectName(QStringLiteral("updatekit-result-alert"));
    // Errors can quote what the server sent.
    alert.setTextFormat(Qt::PlainText);
    // Application-modal and run with exec: the alert blocks input to every window and returns only
    // when closed.
    alert.setWindowModality(Qt::ApplicationModal);
    emit windowCreated(&alert);
    alert.exec();
}

void StandardUserDriver::showDownloadInitiated(Cancellation cancellation) {
    m_cancellation = std::move(cancellation);
    window().showDownloading([this] { cancelRunningStep(); });
}

void StandardUserDriver::showDownloadProgress(std::int64_t received, std::int64_t total) {
    if (m_window)
        m_window->setProgress(received, total);
}

void StandardUserDriver::showDownloadDidStartExtractingUpdate() {
    // Extraction cannot be cancelled, so the Cancel path has nothing to call from here on.
    m_cancellation = nullptr;
    window().showExtracting();
}

void StandardUserDriver::showReadyToInstallAndRelaunch(Reply reply) {
    m_readyReply = std::move(reply);
    window().showReady(QLatin1String(installAndRelaunchButtonName),
                       [this](UpdateChoice choice) { answerReadyToInstall(choice); });
}

void StandardUserDriver::dismissUpdateInstallation() {
    m_updateFoundReply = nullptr;
    m_readyReply = nullptr;
    m_cancellation = nullptr;
    if (m_window)
        m_window->hide();
}

bool StandardUserDriver::answerUpdateFound(UpdateChoice choice) {
    return answer(m_updateFoundReply, choice);
}

bool StandardUserDriver::answerReadyToInstall(UpdateChoice choice) {
    return answer(m_readyReply, choice);
}

bool StandardUserDriver::answer(Reply& pending, UpdateChoice choice) {
    // Taken out first: the reply may start the next step, which can open a new prompt.
    Reply reply = std::exchange(pending, nullptr);
    // Returns false when there is no pending reply: the prompt was never shown, was dismissed, or
    // was already answered. A second click after the first has taken the reply is one such case.
    if (!reply)
        return false;
    // An answered prompt takes no second click, whatever the next step shows.
    if (m_window)
        m_window->endStep();
    reply(choice);
    return true;
}

bool StandardUserDriver::cancelRunningStep() {
    const Cancellation cancellation = std::exchange(m_cancellation, nullptr);
    if (!cancellation)
        return false;
    cancellation();
    return true;
}

// Closing the window is the way out of whatever it shows.
void StandardUserDriver::windowClosed() {
    // The found prompt is tried first, then the ready prompt, then the running step; at most one
    // of them acts. For example, closing the window during a download with no prompt open makes
    // both answers return false, so the download's cancellation runs.
    if (!answerUpdateFound(UpdateChoice::dismiss) && !answerReadyToInstall(UpdateChoice::dismiss))
        cancelRunningStep();
}

} // namespace UpdateKit
